#pragma once
// What the tools share: the clip to the part of the current bank that the
// zoom pane shows, the drawing value, the commit step, and the region test.

#include "editing/Shapes.h"

#include <cstdint>

// The view of the current bank in canvas coordinates.
ClipWindow ViewClipWindow();

// Bank rectangle `cells` of the current bank in canvas coordinates.
Rect CurrentBankCellsInCanvas(const Rect& cells);

// The value the tools draw with: paletteBase + colorIndex, or its place in
// the current bank's palette row (extended mode, work/BankRows.h).
std::uint8_t DrawingValue();

// The commit step: log the pixel's old value, then write `value` into
// `target` (the canvas). A pixel is logged even when it already holds `value`.
void CommitPixel(std::uint8_t* target, int x, int y, std::uint8_t value);

// True when editor.region has pixels, all inside the bank of the canvas. The selection keeps
// the region inside the bank; one that is not would reach into other banks or
// past the canvas, so it counts as empty.
bool RegionHasPixels();
