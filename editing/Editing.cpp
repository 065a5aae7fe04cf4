#include "Editing.h"

// NOTE FOR THE HELPER (delete this note): the full text of issue 4 is in /tmp/issue4.txt (also: `issues show 4`).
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
