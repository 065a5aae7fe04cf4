/*
 * Draws a rectangle's outline straight into an image's pixel rows, as four one-pixel strips that
 * are each clipped to the image.
 */
#include "windows/PaneFrame.h"

#include <QImage>

#include <algorithm>

namespace {

void FillClipped(QImage& image, int left, int top, int right, int bottom, QRgb colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.width());
    bottom = std::min(bottom, image.height());
    // std::fill needs its start at or before its end; an empty span of rows simply never enters
    // the loop below.
    if (left >= right) return;
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + left, row + right, colour);
    }
}

}  // namespace

void DrawPaneFrame(QImage& image, const Rect& rect, QRgb colour)
{
    const int left = std::min(rect.left, rect.right);
    const int right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom);
    const int bottom = std::max(rect.top, rect.bottom);
    if (left == right || top == bottom) return;
    // Full alpha is forced, so a colour given without alpha still shows.
    colour |= 0xFF000000u;
    FillClipped(image, left, top, right, top + 1, colour);
    FillClipped(image, left, bottom - 1, right, bottom, colour);
    FillClipped(image, left, top, left + 1, bottom, colour);
    FillClipped(image, right - 1, top, right, bottom, colour);
}
