#pragma once
// Nearest-neighbour stretch of an 8-bit indexed picture through a 256-entry
// colour lookup table into 32-bit pixels.

#include <cstddef>
#include <cstdint>

#include "platform/Rect.h"

struct IndexedSource {
    const std::uint8_t* pixels;
    std::ptrdiff_t stride;  // bytes per row
    int width;
    int height;
};

struct RgbTarget {
    std::uint32_t* pixels;
    std::ptrdiff_t stride;  // pixels per row
    int width;
    int height;
};

// Paints `src` of the source stretched to fill `dest` of the target; destination
// pixel (dx, dy) takes source pixel (src.left + dx * sw / dw, src.top + dy * sh / dh).
// Returns the number of source rows used, or 0 when either rectangle is empty or
// does not lie inside its picture (then nothing is painted).
int StretchIndexed(const IndexedSource& source, const Rect& src, const std::uint32_t (&lut)[256],
                   const RgbTarget& target, const Rect& dest);
