#pragma once
// Transient feedback drawn straight onto the main window over the zoom pane:
// cells of a stroke or preview, the selection frame, and the restore that
// erases them from the pane's off-screen image. The panes' images catch up at
// the next RepaintPanes.

#include "platform/Rect.h"

#include <cstdint>

// Fills view cell (vx, vy) of the zoom pane with `colour` (0x00BBGGRR), grid
// lines included.
void FillZoomCell(int vx, int vy, std::uint32_t colour);

// Fills the view cells `cells` (right and bottom excluded) as one rectangle.
void FillZoomCells(const Rect& cells, std::uint32_t colour);

// Copies the zoom pane's off-screen image onto the window unchanged.
void RestoreZoomPane();

// A one-pixel frame just inside `rect` (window client coordinates); nothing
// for an empty rectangle.
void FrameWindowRect(const Rect& rect, std::uint32_t colour);
