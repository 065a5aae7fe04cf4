#pragma once
// Where the bit-plane layouts keep their bytes, shared by the portable codec
// and the codecs for particular processors (TileLayouts.cpp, TileKernels.cpp).

#include "TileLayouts.h"

#include <array>
#include <cstddef>
#include <optional>

namespace formats {

// Plane k of row r of tile n is byte tileStride * n + first[k] + step[k] * r.
struct Planes {
    int count;
    std::size_t tileStride;
    std::array<std::size_t, 8> first;
    std::array<std::size_t, 8> step;
};

constexpr std::optional<Planes> PlanesOf(TileLayout layout)
{
    switch (layout) {
    case TileLayout::OneBit: return Planes{1, 8, {0}, {1}};
    case TileLayout::TwoBitPlanes: return Planes{2, 16, {0, 8}, {1, 1}};
    case TileLayout::TwoBitRows: return Planes{2, 16, {0, 1}, {2, 2}};
    case TileLayout::ThreeBitRows: return Planes{3, 24, {0, 1, 16}, {2, 2, 1}};
    case TileLayout::FourBitRows: return Planes{4, 32, {0, 1, 16, 17}, {2, 2, 2, 2}};
    case TileLayout::EightBitRows: return Planes{8, 64, {0, 1, 16, 17, 32, 33, 48, 49}, {2, 2, 2, 2, 2, 2, 2, 2}};
    case TileLayout::Cbb: return Planes{8, 32, {0, 1, 16, 17, 8192, 8193, 8208, 8209}, {2, 2, 2, 2, 2, 2, 2, 2}};
    case TileLayout::FourBitLowFirst:
    case TileLayout::FourBitHighFirst:
    case TileLayout::EightBit: break;
    }
    return std::nullopt;
}

// Calls `run` with the layout as a compile-time constant.
template <typename Run>
void WithLayout(TileLayout layout, Run run)
{
    switch (layout) {
    case TileLayout::OneBit: return run(std::integral_constant<TileLayout, TileLayout::OneBit>{});
    case TileLayout::TwoBitPlanes: return run(std::integral_constant<TileLayout, TileLayout::TwoBitPlanes>{});
    case TileLayout::TwoBitRows: return run(std::integral_constant<TileLayout, TileLayout::TwoBitRows>{});
    case TileLayout::ThreeBitRows: return run(std::integral_constant<TileLayout, TileLayout::ThreeBitRows>{});
    case TileLayout::FourBitRows: return run(std::integral_constant<TileLayout, TileLayout::FourBitRows>{});
    case TileLayout::EightBitRows: return run(std::integral_constant<TileLayout, TileLayout::EightBitRows>{});
    case TileLayout::FourBitLowFirst: return run(std::integral_constant<TileLayout, TileLayout::FourBitLowFirst>{});
    case TileLayout::FourBitHighFirst: return run(std::integral_constant<TileLayout, TileLayout::FourBitHighFirst>{});
    case TileLayout::EightBit: return run(std::integral_constant<TileLayout, TileLayout::EightBit>{});
    case TileLayout::Cbb: return run(std::integral_constant<TileLayout, TileLayout::Cbb>{});
    }
}

}  // namespace formats
