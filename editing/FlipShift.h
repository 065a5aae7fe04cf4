#pragma once
// FLIP and SHIFT: transform the pixels of `editor.region` of the current bank
// in place. Nothing is logged for undo. Each returns false when the region has
// no width or no height: then nothing changes and the panes need no repaint.

enum class ShiftDirection { Left = 0, Right = 1, Up = 2, Down = 3 };

// Rotates every row (left, right) or column (up, down) of the region by one
// pixel; what leaves on one side comes back on the other. A region narrower
// (left, right) or lower (up, down) than 2 pixels stays as it is.
bool ShiftRegionPixels(ShiftDirection direction);

// Mirrors the region left to right, or top to bottom; an odd middle stays.
bool FlipRegionPixelsLeftRight();
bool FlipRegionPixelsTopBottom();
