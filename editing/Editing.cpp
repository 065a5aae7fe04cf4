#include "Editing.h"

// Filled in with the editing tools.
void PointerDown(MouseButton, int, int) {}
void PointerMove(int, int) {}
void PointerUp(MouseButton, int, int) {}
void ChooseTool(int) {}
void EndToolPanel() {}
void ShiftRegion(int) {}
void FlipRegionLeftRight() {}
void FlipRegionTopBottom() {}
void UndoLastOperation() {}
