#pragma once
// The tile codec in plain C++, for any processor: the portable codec path,
// and the tiles after the last whole step of a processor's kernels
// (TileKernels.h), which do whole steps only.

#include "formats/TileLayouts.h"

#include <cstddef>
#include <cstdint>

namespace formats::portable {

// Tiles from..tiles-1 of `in` to their pixels, and the pixels of tiles
// tiles..255 cleared.
void DecodeTilesFrom(TileLayout layout, const std::uint8_t* in, int from, int tiles, std::uint8_t* pixels,
                     std::ptrdiff_t stride);

// Tiles from..tiles-1 of the pixels into `out`.
void EncodeTilesFrom(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int from, int tiles,
                     std::uint8_t* out);

}  // namespace formats::portable
