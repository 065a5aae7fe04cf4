#pragma once
// The one way from the canvas to the screen: paints a canvas rectangle,
// stretched, into an image through the current colour table.

#include "platform/Rect.h"

class QImage;

// `dest` in the image's pixels, `src` in canvas coordinates. Values below
// `rowColours` show as entries `rowBase` + value (a bank in a palette row).
// Shows "DIB copy Error" when the rectangles cannot be painted.
void BlitPicture(QImage& image, const Rect& dest, const Rect& src, int rowBase = 0, int rowColours = 0);
