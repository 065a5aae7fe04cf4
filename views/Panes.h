#pragma once
// The overview and zoom panes of the main window, their grids and the label
// rows that mark the current bank, zoom, tool and command.

#include "Rect.h"

class QImage;

constexpr int kPaneSide = 256;

void RepaintPanes();
void RenderOverviewPane();
void RenderZoomPane();

// The tile grid over a 256x256 image of one bank at twice its size.
void DrawBankGrid(QImage& image);
void DrawZoomGrid();
void DrawViewFrame();

// Moves the rectangle, keeping its size, to lie within 0..128 on both axes.
void FitRectIntoBank(Rect& rect);

void HighlightZoom();
void HighlightTool();
void HighlightCommand();
void HighlightBank();
