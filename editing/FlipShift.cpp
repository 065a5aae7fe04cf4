/*
 * Shifts and mirrors the current bank's region directly on the canvas. Each operation first asks
 * RegionHasPixels, then takes from CurrentRegion a pointer to the region's top left pixel with its
 * size, and moves bytes row by row. The caller repaints when the result is true.
 */
#include "editing/FlipShift.h"

#include "editing/CanvasCommit.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// The region's pixel (0, 0) and its size; pixel (i, j) lies at column x0 + i,
// row y0 + j of the canvas.
struct RegionPixels {
    std::uint8_t* origin;
    int w;
    int h;

    // Rows are a full canvas width apart, because the region is a window into the canvas and not a
    // buffer of its own.
    std::uint8_t* row(int j) const { return origin + static_cast<std::size_t>(j) * kCanvasSide; }
};

RegionPixels CurrentRegion()
{
    const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
    const Rect& region = editor.region;
    return {&CanvasPixel(editor.canvas, bank.left + region.left, bank.top + region.top), region.width(),
            region.height()};
}

}  // namespace

bool ShiftRegionPixels(ShiftDirection direction)
{
    // This test also keeps both sides within kBankSide, the size of wrap below.
    if (!RegionHasPixels()) return false;
    const RegionPixels p = CurrentRegion();
    // Holds the column or row that wraps around.
    std::array<std::uint8_t, kBankSide> wrap{};
    const auto w = static_cast<std::size_t>(p.w);
    switch (direction) {
    case ShiftDirection::Left:
        // Too narrow to shift, but the function still returns true.
        if (p.w < 2) break;
        for (int j = 0; j < p.h; ++j) wrap[static_cast<std::size_t>(j)] = p.row(j)[0];
        // Source and target overlap, hence memmove. A row 1 2 3 4 becomes 2 3 4 4 here, and the
        // saved 1 then replaces the last pixel.
        for (int j = 0; j < p.h; ++j) std::memmove(p.row(j), p.row(j) + 1, w - 1);
        for (int j = 0; j < p.h; ++j) p.row(j)[w - 1] = wrap[static_cast<std::size_t>(j)];
        break;
    case ShiftDirection::Right:
        if (p.w < 2) break;
        for (int j = 0; j < p.h; ++j) wrap[static_cast<std::size_t>(j)] = p.row(j)[w - 1];
        for (int j = 0; j < p.h; ++j) std::memmove(p.row(j) + 1, p.row(j), w - 1);
        for (int j = 0; j < p.h; ++j) p.row(j)[0] = wrap[static_cast<std::size_t>(j)];
        break;
    case ShiftDirection::Up:
        if (p.h < 2) break;
        std::memcpy(wrap.data(), p.row(0), w);
        // Goes downwards so that each row is read before it is overwritten.
        for (int j = 0; j + 1 < p.h; ++j) std::memcpy(p.row(j), p.row(j + 1), w);
        std::memcpy(p.row(p.h - 1), wrap.data(), w);
        break;
    case ShiftDirection::Down:
        if (p.h < 2) break;
        std::memcpy(wrap.data(), p.row(p.h - 1), w);
        // Goes upwards for the same reason; starting at the top would copy row 0 into every row.
        for (int j = p.h - 1; j > 0; --j) std::memcpy(p.row(j), p.row(j - 1), w);
        std::memcpy(p.row(0), wrap.data(), w);
        break;
    }
    return true;
}

bool FlipRegionPixelsLeftRight()
{
    if (!RegionHasPixels()) return false;
    const RegionPixels p = CurrentRegion();
    for (int j = 0; j < p.h; ++j) std::reverse(p.row(j), p.row(j) + p.w);
    return true;
}

bool FlipRegionPixelsTopBottom()
{
    if (!RegionHasPixels()) return false;
    const RegionPixels p = CurrentRegion();
    // With 5 rows, k runs over 0 and 1: rows 0 and 4 swap, then 1 and 3. Going past the half would
    // swap them back.
    for (int k = 0; k < p.h / 2; ++k) std::swap_ranges(p.row(k), p.row(k) + p.w, p.row(p.h - 1 - k));
    return true;
}
