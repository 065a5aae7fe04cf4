#pragma once
// The selection frames drawn over a bank copy pane.

#include "platform/Rect.h"

#include <QRgb>

class QImage;

// Normalises `rect` (left and right, top and bottom put in order) and draws
// its one-pixel outline in `colour` into the image, right and bottom
// exclusive. An empty rectangle draws nothing; what lies outside the image
// is cut off.
void DrawPaneFrame(QImage& image, const Rect& rect, QRgb colour);
