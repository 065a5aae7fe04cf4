#pragma once
// Tiles worked out bit by bit from the layouts' descriptions, not from their
// table (TileLayoutTable.h) or the codec: the reference that the converter's
// and the editor's tests compare extract, insert and the open-tiles window
// with.

#include "formats/TileLayouts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace tilereference {

using formats::TileLayout;
using Bytes = std::vector<std::uint8_t>;

inline constexpr int kSide = 128;
using Pixels = std::array<std::uint8_t, kSide * kSide>;

// Where bit k of pixel (x, y) of tile n lies in a layout: the byte, and the
// bit in it. Written from the layouts' descriptions, not from their table.
inline std::pair<std::size_t, int> BitPlace(TileLayout layout, int n, int x, int y, int k)
{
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
    case TileLayout::FourBitInterleaved: return {32 * N + 4 * Y + K, planeBit};
    }
    return {0, 0};
}

inline std::uint8_t& At(Pixels& pixels, int n, int x, int y)
{
    return pixels[static_cast<std::size_t>((8 * (n / 16) + y) * kSide + 8 * (n % 16) + x)];
}

inline Pixels ReferenceDecode(TileLayout layout, const Bytes& bytes, int tiles)
{
    Pixels pixels{};
    const int bits = formats::LayoutInfo(layout).bits;
    for (int n = 0; n < tiles; ++n)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int k = 0; k < bits; ++k) {
                    const auto [byte, bit] = BitPlace(layout, n, x, y, k);
                    At(pixels, n, x, y) |= static_cast<std::uint8_t>(((bytes.at(byte) >> bit) & 1) << k);
                }
    return pixels;
}

// Writes the tiles' bits into `bytes`, leaving every other bit as it is.
inline void ReferenceEncode(TileLayout layout, Pixels pixels, int tiles, Bytes& bytes, std::size_t offset = 0)
{
    const int bits = formats::LayoutInfo(layout).bits;
    for (int n = 0; n < tiles; ++n)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int k = 0; k < bits; ++k) {
                    const auto [byte, bit] = BitPlace(layout, n, x, y, k);
                    std::uint8_t& b = bytes.at(offset + byte);
                    b = static_cast<std::uint8_t>((b & ~(1 << bit)) | (((At(pixels, n, x, y) >> k) & 1) << bit));
                }
}

inline Pixels RandomPixels(std::mt19937& random, int bits)
{
    Pixels pixels;
    for (auto& p : pixels) p = static_cast<std::uint8_t>(random() & ((1u << bits) - 1));
    return pixels;
}

inline std::string LayoutName(const ::testing::TestParamInfo<TileLayout>& info)
{
    std::string name;
    for (const char c : std::string(formats::LayoutInfo(info.param).name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

inline std::vector<TileLayout> AllLayouts()
{
    std::vector<TileLayout> layouts;
    for (const formats::TileLayoutInfo& info : formats::TileLayouts()) layouts.push_back(info.layout);
    return layouts;
}

}  // namespace tilereference
