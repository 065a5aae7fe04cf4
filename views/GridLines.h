#pragma once
// Axis-aligned one-pixel lines in the styles of the tile grids, drawn pixel by
// pixel so the gaps of styled lines leave the picture showing.

#include <QImage>

enum class PenStyle { Solid, Dot, DashDotDot };

// The style of the grid line at tile boundary `tile` (bank coordinate 8 * tile):
// solid in the middle of the bank, dotted at odd tiles, dash-dot-dot at even ones.
PenStyle GridStyleForTile(int tile);

// A white line from `from` up to but not including `to`, at column `x` or row `y`.
void DrawVerticalLine(QImage& image, int x, int from, int to, PenStyle style);
void DrawHorizontalLine(QImage& image, int y, int from, int to, PenStyle style);
