/*
 * Turns, stretches and recolours rectangles of pixels in place. The turn and the stretch move
 * pixels, so they read from a copy made by CopyOf while they overwrite the original; the value
 * functions decide each pixel by itself and need no copy. StretchPixels and ReplaceValue report
 * each change through the callback before writing it, whereas TurnPixels and ExchangeValues report
 * nothing. Rectangles must lie within the pixels, except the stretch target, which is cut to the
 * bounds.
 */
#include "editing/RegionTransforms.h"

#include <algorithm>
#include <vector>

namespace {

// A copy of the pixels of `rect`, row by row.
std::vector<std::uint8_t> CopyOf(const std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect)
{
    // Both callers turn away empty and inverted rectangles first: a negative width would become a
    // huge size here.
    const auto w = static_cast<std::size_t>(rect.width());
    std::vector<std::uint8_t> copy(w * static_cast<std::size_t>(rect.height()));
    for (int y = rect.top; y < rect.bottom; ++y)
        std::copy_n(pixels + y * stride + rect.left, w,
                    copy.begin() + static_cast<std::ptrdiff_t>((y - rect.top) * rect.width()));
    return copy;
}

}  // namespace

bool TurnPixels(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, Turn turn)
{
    const int w = rect.width();
    const int h = rect.height();
    if (w <= 0 || h <= 0) return false;
    if (turn != Turn::Half && w != h) return false;
    const std::vector<std::uint8_t> old = CopyOf(pixels, stride, rect);
    const auto was = [&](int col, int row) { return old[static_cast<std::size_t>(row * w + col)]; };
    for (int row = 0; row < h; ++row) {
        std::uint8_t* out = pixels + (rect.top + row) * stride + rect.left;
        for (int col = 0; col < w; ++col) {
            switch (turn) {
            // Clockwise, the old left column becomes the top row.
            case Turn::QuarterRight:
                // With h = 3, the top row takes rows 2, 1, 0 of old column 0, so the old
                // bottom-left pixel lands top left.
                out[col] = was(row, h - 1 - col);
                break;
            // Counter-clockwise, the old right column becomes the top row.
            case Turn::QuarterLeft:
                // With w = 3, the top row reads old column 2 downwards, so the old top-right pixel
                // lands top left.
                out[col] = was(w - 1 - row, col);
                break;
            case Turn::Half:
                // Mirrors both axes, which fits any shape: in a 3 x 2 rectangle, (0, 0) takes old
                // (2, 1).
                out[col] = was(w - 1 - col, h - 1 - row);
                break;
            }
        }
    }
    return true;
}

int StretchPixels(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& source, const Rect& target,
                  const Rect& bounds, void (*before)(int x, int y))
{
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return 0;
    const std::vector<std::uint8_t> old = CopyOf(pixels, stride, source);
    const int left = std::max(target.left, bounds.left);
    const int right = std::min(target.right, bounds.right);
    const int top = std::max(target.top, bounds.top);
    const int bottom = std::min(target.bottom, bounds.bottom);
    // (2i + 1) * sw / (2 tw) is floor((i + 1/2) * sw / tw) in whole numbers.
    std::vector<int> columns;
    // Worked out once for all rows, and counted from target.left rather than the clipped left, so
    // clipping does not shift the picture. With sw = 2 and tw = 5 the five columns take 0, 0, 1,
    // 1, 1. The last i is tw - 1, which keeps the result below sw.
    for (int x = left; x < right; ++x) columns.push_back((2 * (x - target.left) + 1) * sw / (2 * tw));
    int changed = 0;
    for (int y = top; y < bottom; ++y) {
        const int row = (2 * (y - target.top) + 1) * sh / (2 * th);
        const std::uint8_t* from = old.data() + static_cast<std::ptrdiff_t>(row) * sw;
        std::uint8_t* out = pixels + y * stride;
        for (int x = left; x < right; ++x) {
            const std::uint8_t value = from[columns[static_cast<std::size_t>(x - left)]];
            // A pixel that already has its value is neither reported nor counted.
            if (out[x] == value) continue;
            if (before) before(x, y);
            out[x] = value;
            ++changed;
        }
    }
    return changed;
}

int ReplaceValue(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, std::uint8_t from, std::uint8_t to,
                 void (*before)(int x, int y))
{
    // Without this, every matching pixel would be reported and counted although nothing changes.
    if (from == to) return 0;
    int changed = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* row = pixels + y * stride;
        for (int x = rect.left; x < rect.right; ++x) {
            if (row[x] != from) continue;
            if (before) before(x, y);
            row[x] = to;
            ++changed;
        }
    }
    return changed;
}

void ExchangeValues(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, std::uint8_t a, std::uint8_t b)
{
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* row = pixels + y * stride;
        for (int x = rect.left; x < rect.right; ++x) {
            // The two tests must exclude each other: a pixel just set to b would otherwise turn
            // straight back to a.
            if (row[x] == a)
                row[x] = b;
            else if (row[x] == b)
                row[x] = a;
        }
    }
}

bool HoldsValue(const std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, std::uint8_t value)
{
    for (int y = rect.top; y < rect.bottom; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        // find returns the row's end when the value is missing, so any other result is a hit and
        // ends the search. An empty rectangle gives false.
        if (std::find(row + rect.left, row + rect.right, value) != row + rect.right) return true;
    }
    return false;
}
