#pragma once
// The geometry of the drawing tools as pure functions. Each shape produces its
// pixels once, in canvas coordinates, through a per-pixel callback; what
// happens to a pixel (paint it for a preview, or paint, log and write it for a
// commit) is the caller's business, so preview and commit never disagree.

#include "platform/Rect.h"

#include <cmath>
#include <cstdlib>

// True when left <= x < right and top <= y < bottom.
constexpr bool PointInRect(const Rect& rect, int x, int y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

// The part of the canvas that may be drawn on: ox, oy its top-left corner,
// vw, vh its size. A drawable pixel's cell in the zoom pane is (x - ox, y - oy).
struct ClipWindow {
    int ox = 0;
    int oy = 0;
    int vw = 0;
    int vh = 0;

    constexpr bool drawable(int x, int y) const
    {
        return 0 <= x - ox && x - ox < vw && 0 <= y - oy && y - oy < vh;
    }
};

// Bresenham's line from (x0, y0) to (x1, y1), both ends included. A tie goes
// to the minor step (err >= D), so the pixels depend on the direction: (0, 0)
// to (2, 1) gives (1, 1) in the middle, (2, 1) to (0, 0) gives (1, 0).
template <typename Plot>
void TraceLine(int x0, int y0, int x1, int y1, Plot&& plot)
{
    int x = x0;
    int y = y0;
    const int dx = std::abs(x0 - x1);
    const int dy = std::abs(y0 - y1);
    const bool steep = dx < dy;
    int& major = steep ? y : x;
    int& minor = steep ? x : y;
    const int majorEnd = steep ? y1 : x1;
    const int minorEnd = steep ? x1 : y1;
    const int D = steep ? dy : dx;
    const int d = steep ? dx : dy;
    int err = D / 2;
    for (int step = 0; step <= D; ++step) {
        plot(x, y);
        major += major < majorEnd ? 1 : -1;
        err += d;
        if (err >= D) {
            err -= D;
            minor += minor < minorEnd ? 1 : -1;
        }
    }
}

// Columns (or rows) of a box from the anchor to the pointer, both inclusive.
struct Span {
    int first = 0;
    int last = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// The pointer's own column is left out when it lies right of the anchor, but
// kept when it lies left of it or on it: the box runs from the anchor up to
// the pointer's cell edge nearest the anchor. The anchor's column is always in.
constexpr Span BoxSpan(int anchor, int pointer)
{
    return pointer > anchor ? Span{anchor, pointer - 1} : Span{pointer, anchor};
}

namespace shapes_detail {

// sqrt(1/2) as a single-precision value; the ellipse depends on its exact bits.
constexpr float kSqrtHalf = 0.70710677f;

// One pass of the ellipse: for each step i outward along one axis, the
// rounded half-extent h on the other axis, until the curve turns. `along` is
// the semi-axis h is measured on. k, the squared semi-axis, t and r are held
// as single-precision floats, as the pixels of the tool were defined with them.
template <typename Step>
void EllipsePass(int along, int across, Step&& step)
{
    const float k = static_cast<float>(along) / static_cast<float>(across);
    const float squared = static_cast<float>(static_cast<double>(along) * along);
    const int n = static_cast<int>(across * static_cast<double>(kSqrtHalf) / static_cast<double>(k) + 5.0);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i * static_cast<double>(k));
        const float r = static_cast<float>(static_cast<double>(squared) - static_cast<double>(t) * t);
        if (r < 0) return;
        step(static_cast<int>(std::sqrt(static_cast<double>(r)) + 0.5), i);
    }
}

}  // namespace shapes_detail

// An axis-aligned ellipse centred on (cx, cy) with semi-axes a (horizontal)
// and b (vertical), in two passes: the first walks rows out from the
// horizontal axis, the second columns out from the vertical one, so the steep
// parts of each pass are covered by the other. The centre is not drawn; the
// axis points and the points where the passes overlap come more than once.
// Nothing when a or b is 0.
template <typename Plot>
void TraceEllipse(int cx, int cy, int a, int b, Plot&& plot)
{
    if (a == 0 || b == 0) return;
    shapes_detail::EllipsePass(a, b, [&](int h, int i) {
        plot(cx + h, cy + i);
        plot(cx - h, cy + i);
        plot(cx + h, cy - i);
        plot(cx - h, cy - i);
    });
    shapes_detail::EllipsePass(b, a, [&](int h, int j) {
        plot(cx + j, cy + h);
        plot(cx - j, cy + h);
        plot(cx + j, cy - h);
        plot(cx - j, cy - h);
    });
}
