#pragma once
// The drawing primitives of the DOT, LINE, BOX and CIRCLE tools. Each draws
// from the anchor (editor.anchorX, anchorY) to canvas point (x, y), clips
// every pixel to the view, paints each remaining pixel's cell on the zoom
// pane, and with a target (the canvas) also commits it: log, then write. No
// target is a preview: painted only. None repaints the panes.

#include <cstdint>

// One pixel.
void PlotPoint(int x, int y, std::uint8_t* target);
// A line from the anchor to (x, y).
void DrawLine(int x, int y, std::uint8_t* target);
// A filled box between the anchor and (x, y); see BoxSpan for its edges.
void DrawBox(int x, int y, std::uint8_t* target);
// An ellipse centred on the anchor whose bounding box has a corner at (x, y).
void DrawCircle(int x, int y, std::uint8_t* target);
