#pragma once
// The tile layouts, one row each: name, bits a pixel, bytes a tile, a line
// on the order of its bytes, and for the bit-plane layouts where each
// plane's bytes lie. The portable codec and the codecs for particular
// processors (PortableTileCodec.cpp, TileKernels.cpp, TileKernelsAvx512.cpp)
// all work from the rows, so a bit-plane layout more is its enumerator in
// TileLayouts.h and its row here (and its tiles a step in FastGroup of
// TileKernelsAvx512.cpp, two unless named there).

#include "formats/CbbFormat.h"
#include "formats/TileLayouts.h"

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace formats {

// Plane k of row r of tile n is byte tileStride * n + first[k] + step[k] * r.
struct Planes {
    int count;
    std::size_t tileStride;
    std::array<std::size_t, 8> first;
    std::array<std::size_t, 8> step;
};

struct TileLayoutRow {
    TileLayoutInfo info;
    std::optional<Planes> planes;  // none for the byte and nibble layouts
};

// In the order of the enumerators.
inline constexpr TileLayoutRow kTileLayoutTable[] = {
    {{TileLayout::OneBit, "1bpp", 1, 8, "byte r: row r"}, Planes{1, 8, {0}, {1}}},
    {{TileLayout::TwoBitPlanes, "2bpp-planes", 2, 16, "bytes 0-7 plane 0 of rows 0-7, bytes 8-15 plane 1"},
     Planes{2, 16, {0, 8}, {1, 1}}},
    {{TileLayout::TwoBitRows, "2bpp-rows", 2, 16, "byte 2r plane 0 of row r, byte 2r+1 plane 1"},
     Planes{2, 16, {0, 1}, {2, 2}}},
    {{TileLayout::ThreeBitRows, "3bpp-rows", 3, 24, "planes 0-1 as 2bpp-rows, then 8 bytes of plane 2"},
     Planes{3, 24, {0, 1, 16}, {2, 2, 1}}},
    {{TileLayout::FourBitRows, "4bpp-rows", 4, 32, "planes 0-1 as 2bpp-rows, then planes 2-3 the same way"},
     Planes{4, 32, {0, 1, 16, 17}, {2, 2, 2, 2}}},
    {{TileLayout::EightBitRows, "8bpp-rows", 8, 64, "four 2bpp-rows records: planes 0-1, 2-3, 4-5, 6-7"},
     Planes{8, 64, {0, 1, 16, 17, 32, 33, 48, 49}, {2, 2, 2, 2, 2, 2, 2, 2}}},
    {{TileLayout::FourBitLowFirst, "4bpp-lo", 4, 32, "4 bytes a row, two pixels a byte, the left one in the low bits"},
     std::nullopt},
    {{TileLayout::FourBitHighFirst, "4bpp-hi", 4, 32, "4 bytes a row, two pixels a byte, the left one in the high bits"},
     std::nullopt},
    {{TileLayout::EightBit, "8bpp", 8, 64, "one byte a pixel, rows top to bottom"}, std::nullopt},
    // A CBB tile record is a 4bpp-rows tile for planes 0-3, and another
    // 8192 bytes on for planes 4-7.
    {{TileLayout::Cbb, "cbb", 8, kCbbFileBytes, "a whole bank as a CBB file holds it"},
     Planes{8, 32, {0, 1, 16, 17, 8192, 8193, 8208, 8209}, {2, 2, 2, 2, 2, 2, 2, 2}}},
    {{TileLayout::FourBitInterleaved, "4bpp-sms", 4, 32, "4 bytes a row: byte 4r+k plane k of row r"},
     Planes{4, 32, {0, 1, 2, 3}, {4, 4, 4, 4}}},
};

inline constexpr std::size_t kTileLayoutCount = std::size(kTileLayoutTable);

// Every row stands at its enumerator's place, and a bit-plane row has a plane
// for each bit.
static_assert([] {
    for (std::size_t i = 0; i < kTileLayoutCount; ++i) {
        const TileLayoutRow& row = kTileLayoutTable[i];
        if (static_cast<std::size_t>(row.info.layout) != i) return false;
        if (row.planes && row.planes->count != row.info.bits) return false;
    }
    return true;
}());

constexpr std::optional<Planes> PlanesOf(TileLayout layout)
{
    return kTileLayoutTable[static_cast<std::size_t>(layout)].planes;
}

// Plane k lies right after plane k - 1 in every row: the two go out together.
template <TileLayout layout>
constexpr std::array<bool, 8> kPairedWithPrevious = [] {
    constexpr Planes planes = PlanesOf(layout).value_or(Planes{});
    std::array<bool, 8> paired{};
    for (int k = 1; k < planes.count; ++k)
        paired[static_cast<std::size_t>(k)] = !paired[static_cast<std::size_t>(k - 1)] &&
                                              planes.first[static_cast<std::size_t>(k)] == planes.first[static_cast<std::size_t>(k - 1)] + 1 &&
                                              planes.step[static_cast<std::size_t>(k)] == planes.step[static_cast<std::size_t>(k - 1)];
    return paired;
}();

// Eight planes as four pairs, each pair's rows two bytes apart (8bpp-rows,
// cbb): pair i of four rows is eight bytes in a row.
template <TileLayout layout>
constexpr bool kFourPairs = [] {
    if (!PlanesOf(layout)) return false;
    constexpr Planes planes = PlanesOf(layout).value_or(Planes{});
    bool four = planes.count == 8;
    for (std::size_t k = 0; k < 8; ++k)
        four = four && planes.step[k] == 2 && kPairedWithPrevious<layout>[k] == (k % 2 == 1);
    return four;
}();

// Calls `run` with the layout as a compile-time constant.
template <typename Run>
void WithLayout(TileLayout layout, Run run)
{
    // The first row whose place is the layout's runs; || stops there.
    [&]<std::size_t... i>(std::index_sequence<i...>) {
        (void)((static_cast<std::size_t>(layout) == i &&
                (run(std::integral_constant<TileLayout, static_cast<TileLayout>(i)>{}), true)) ||
               ...);
    }(std::make_index_sequence<kTileLayoutCount>{});
}

}  // namespace formats
