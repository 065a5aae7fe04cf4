#pragma once
// Tiles in the layouts of tile hardware, read and written a bit at a time
// from the table of layouts rather than by the codecs: the plain reference
// the tests compare the codecs and the windows with.

#include "TileLayouts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace reference {

constexpr int kLayoutSide = 128;
using BankPixels = std::array<std::uint8_t, kLayoutSide * kLayoutSide>;

// Where bit k of pixel (x, y) of tile n lies: the byte, and the bit in it.
inline std::pair<std::size_t, int> LayoutBitPlace(formats::TileLayout layout, int n, int x, int y, int k)
{
    using formats::TileLayout;
    const auto N = static_cast<std::size_t>(n);
    const auto Y = static_cast<std::size_t>(y);
    const auto K = static_cast<std::size_t>(k);
    const int planeBit = 7 - x;
    switch (layout) {
    case TileLayout::OneBit: return {8 * N + Y, planeBit};
    case TileLayout::TwoBitPlanes: return {16 * N + 8 * K + Y, planeBit};
    case TileLayout::TwoBitRows: return {16 * N + 2 * Y + K, planeBit};
    case TileLayout::ThreeBitRows: return {k < 2 ? 24 * N + 2 * Y + K : 24 * N + 16 + Y, planeBit};
    case TileLayout::FourBitRows: return {32 * N + 16 * (K / 2) + 2 * Y + K % 2, planeBit};
    case TileLayout::EightBitRows: return {64 * N + 16 * (K / 2) + 2 * Y + K % 2, planeBit};
    case TileLayout::Cbb: return {(k < 4 ? 0 : 8192) + 32 * N + 16 * ((K % 4) / 2) + 2 * Y + K % 2, planeBit};
    case TileLayout::FourBitLowFirst: return {32 * N + 4 * Y + static_cast<std::size_t>(x / 2), (x % 2) * 4 + k};
    case TileLayout::FourBitHighFirst: return {32 * N + 4 * Y + static_cast<std::size_t>(x / 2), (1 - x % 2) * 4 + k};
    case TileLayout::EightBit: return {64 * N + 8 * Y + static_cast<std::size_t>(x), k};
    }
    return {0, 0};
}

// The value of pixel (x, y) of tile n in `bytes`, from `offset` on.
inline int LayoutPixel(formats::TileLayout layout, const std::vector<std::uint8_t>& bytes, std::size_t offset, int n,
                       int x, int y)
{
    int value = 0;
    for (int k = 0; k < formats::LayoutInfo(layout).bits; ++k) {
        const auto [byte, bit] = LayoutBitPlace(layout, n, x, y, k);
        value |= ((bytes.at(offset + byte) >> bit) & 1) << k;
    }
    return value;
}

// Writes the low bits of `value` as pixel (x, y) of tile n, every other bit kept.
inline void SetLayoutPixel(formats::TileLayout layout, std::vector<std::uint8_t>& bytes, std::size_t offset, int n,
                           int x, int y, int value)
{
    for (int k = 0; k < formats::LayoutInfo(layout).bits; ++k) {
        const auto [byte, bit] = LayoutBitPlace(layout, n, x, y, k);
        std::uint8_t& b = bytes.at(offset + byte);
        b = static_cast<std::uint8_t>((b & ~(1 << bit)) | (((value >> k) & 1) << bit));
    }
}

}  // namespace reference
