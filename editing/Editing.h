#pragma once
// Pointer handling, tools, flip and shift, and undo: the entry points that the
// main window's handlers call.

enum class MouseButton { Left, Right, Middle };

// Form mouse events, in main window client coordinates.
void PointerDown(MouseButton button, int x, int y);
void PointerMove(int x, int y);
void PointerUp(MouseButton button, int x, int y);

// `index` is the sender's row in the tool table (-1 chooses nothing).
void ChooseTool(int index);
// END of the tool panels.
void EndToolPanel();

// 0 left, 1 right, 2 up, 3 down; -1 for a sender outside the table.
void ShiftRegion(int direction);
void FlipRegionLeftRight();
void FlipRegionTopBottom();

void UndoLastOperation();

// Shows the banks and the palette anew after they changed as a whole (a step
// of the history, opened files, a restore): both panes, the palette strip and
// the sliders.
void ShowWorkAnew();

// Ctrl+Z and Ctrl+Y: one step back or forward through the history of changes,
// with the panes, the palette strip and the sliders shown anew. Nothing while
// a pointer gesture is under way in the main or the bank copy window. True
// when a step was taken.
bool StepBackOneChange();
bool StepForwardOneChange();

// A pointer gesture under way in the main or the bank copy window, or a
// colour slider held: the work may be changing with no step recorded yet.
bool WorkInMotion();
