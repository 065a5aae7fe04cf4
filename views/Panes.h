#pragma once
// The overview and zoom panes of the main window, their grids and the label
// rows that mark the current bank, zoom, tool and command.

#include "platform/Rect.h"
#include "work/EditorState.h"

class QImage;

constexpr int kPaneSide = 256;

// The side of the square of bank pixels the zoom pane shows now (kPaneSide
// at its magnification): the view's size wherever it is set.
inline int ZoomViewSide()
{
    return kPaneSide / ZoomScale();
}

void RepaintPanes();
void RenderOverviewPane();
void RenderZoomPane();

// The tile grid over a 256x256 image of one bank at twice its size.
void DrawBankGrid(QImage& image);
void DrawZoomGrid();
// The dashed frame of the region chosen with ROTATE or ELASTIC in extended
// mode (editor.regionMarked), over the zoom pane's image.
void DrawMarkedRegion();
void DrawViewFrame();

// Moves the rectangle, keeping its size, to lie within 0..128 on both axes.
void FitRectIntoBank(Rect& rect);

void HighlightZoom();
void HighlightTool();
void HighlightCommand();
void HighlightBank();
