// The tile codec in plain C++. Every layout is its own instance of the
// templates here, so its byte places are constants; bit planes go through
// 8x8 bit transpositions in the compiler's generic vectors (SSE2, NEON), or
// a look-up a plane byte where that is cheaper.

#include "formats/PortableTileCodec.h"

#include "formats/BitMatrix.h"
#include "formats/TileLayoutTable.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace formats::portable {

namespace {

using bitmatrix::LoadLittle64;
using bitmatrix::StoreLittle64;

// Byte i of a packed 4-bit row to bytes 2i and 2i + 1, and back.
constexpr std::uint64_t kLowNibbles = 0x000F000F000F000Full;

std::uint64_t SpreadBytes(std::uint32_t row)
{
    std::uint64_t x = row;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

std::uint32_t GatherBytes(std::uint64_t x)
{
    x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
    return static_cast<std::uint32_t>(x | x >> 16);
}

// A plane byte's eight bits as eight pixels of value 0 or 1: pixel c (byte
// c) is bit 7 - c. A row of a bit-plane layout is one look-up a plane.
constexpr std::array<std::uint64_t, 256> MakeSpread()
{
    std::array<std::uint64_t, 256> spread{};
    for (int b = 0; b < 256; ++b)
        for (int c = 0; c < 8; ++c) spread[static_cast<std::size_t>(b)] |= std::uint64_t((b >> (7 - c)) & 1) << (8 * c);
    return spread;
}
constexpr std::array<std::uint64_t, 256> kSpread = MakeSpread();

template <typename Pixel>
Pixel* TileRow(Pixel* pixels, std::ptrdiff_t stride, int tile, int row)
{
    return TileRowOf(pixels, stride, tile, row);
}

// One row of tile n from the layout's bytes, as eight pixels in bytes 0..7.
// Each layout is its own instance, so its byte places are constants.
template <TileLayout layout>
std::uint64_t DecodeRow(const std::uint8_t* in, int n, int r)
{
    constexpr std::optional<Planes> planes = PlanesOf(layout);
    if constexpr (planes.has_value()) {
        const std::uint8_t* tile = in + planes->tileStride * static_cast<std::size_t>(n);
        std::uint64_t pixels = 0;
        for (int k = 0; k < planes->count; ++k)
            pixels |= kSpread[tile[planes->first[k] + planes->step[k] * static_cast<std::size_t>(r)]] << k;
        return pixels;
    } else {
    const std::size_t n64 = static_cast<std::size_t>(n) * 64;
    switch (layout) {
    case TileLayout::EightBit: return LoadLittle64(in + n64 + 8 * static_cast<std::size_t>(r));
    case TileLayout::FourBitLowFirst:
    case TileLayout::FourBitHighFirst: {
        const std::uint8_t* p = in + n64 / 2 + 4 * static_cast<std::size_t>(r);
        const std::uint64_t x = SpreadBytes(static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
                                            static_cast<std::uint32_t>(p[3]) << 24);
        if (layout == TileLayout::FourBitLowFirst) return (x & kLowNibbles) | ((x >> 4) & kLowNibbles) << 8;
        return ((x >> 4) & kLowNibbles) | (x & kLowNibbles) << 8;
    }
    default: return 0;
    }
    }
}

// One row of tile n of the byte and nibble layouts (bit planes go through
// EncodePlanes, several rows at a time).
template <TileLayout layout>
void EncodeRow(std::uint64_t pixels, std::uint8_t* out, int n, int r)
{
    const std::size_t n64 = static_cast<std::size_t>(n) * 64;
    switch (layout) {
    case TileLayout::EightBit: StoreLittle64(out + n64 + 8 * static_cast<std::size_t>(r), pixels); return;
    case TileLayout::FourBitLowFirst:
    case TileLayout::FourBitHighFirst: {
        const std::uint64_t x = layout == TileLayout::FourBitLowFirst
                                    ? (pixels & kLowNibbles) | ((pixels >> 4) & (kLowNibbles << 4))
                                    : (pixels & kLowNibbles) << 4 | ((pixels >> 8) & kLowNibbles);
        const std::uint32_t row = GatherBytes(x);
        std::uint8_t* p = out + n64 / 2 + 4 * static_cast<std::size_t>(r);
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(row >> (8 * i));
        return;
    }
    default: return;
    }
}

// Two 64-bit words as one vector, and BitMatrix.h's TransposeBits on both.
using Words2 = std::uint64_t __attribute__((vector_size(16)));

Words2 TransposeBits2(Words2 x)
{
    return bitmatrix::TransposeBits(x);
}

using Halves = std::uint16_t __attribute__((vector_size(16)));

// The 16-bit halves of a and b taken in turn, from their low or high 64
// bits (PUNPCKLWD, PUNPCKHWD; ZIP1, ZIP2).
[[maybe_unused]] Halves LowHalvesInTurn(Halves a, Halves b)
{
    return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}

[[maybe_unused]] Halves HighHalvesInTurn(Halves a, Halves b)
{
    return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}

// Tile n of a four-pair layout (little-endian processors): four rows at a
// time, their planes by two transpositions of two rows, then the 4x4 matrix
// of 16-bit pairs transposed by two rounds of interleaving, so that pair i
// of the four rows goes out in one 64-bit store.
template <TileLayout layout>
void EncodeFourPairs(const std::uint8_t* pixels, std::ptrdiff_t stride, int n, std::uint8_t* tile)
{
    constexpr Planes planes = *PlanesOf(layout);
#pragma GCC unroll 2
    for (int r = 0; r < 8; r += 4) {
        const auto row = [&](int i) { return __builtin_bswap64(LoadLittle64(TileRow(pixels, stride, n, r + i))); };
        const Halves rows01 = (Halves)TransposeBits2(Words2{row(0), row(1)});
        const Halves rows23 = (Halves)TransposeBits2(Words2{row(2), row(3)});
        const Halves rows02 = LowHalvesInTurn(rows01, rows23), rows13 = HighHalvesInTurn(rows01, rows23);
        const Words2 pairs01 = (Words2)LowHalvesInTurn(rows02, rows13);
        const Words2 pairs23 = (Words2)HighHalvesInTurn(rows02, rows13);
        const std::size_t at = 2 * static_cast<std::size_t>(r);
        StoreLittle64(tile + planes.first[0] + at, pairs01[0]);
        StoreLittle64(tile + planes.first[2] + at, pairs01[1]);
        StoreLittle64(tile + planes.first[4] + at, pairs23[0]);
        StoreLittle64(tile + planes.first[6] + at, pairs23[1]);
    }
}

// The same the other way: pair i of four rows in one 64-bit load, the 16-bit
// pairs transposed back into each row's planes, two rows a transposition.
template <TileLayout layout>
void DecodeFourPairs(const std::uint8_t* in, int n, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    constexpr Planes planes = *PlanesOf(layout);
    const std::uint8_t* tile = in + planes.tileStride * static_cast<std::size_t>(n);
#pragma GCC unroll 2
    for (int r = 0; r < 8; r += 4) {
        const std::size_t at = 2 * static_cast<std::size_t>(r);
        const Halves pairs01 = (Halves)Words2{LoadLittle64(tile + planes.first[0] + at), LoadLittle64(tile + planes.first[2] + at)};
        const Halves pairs23 = (Halves)Words2{LoadLittle64(tile + planes.first[4] + at), LoadLittle64(tile + planes.first[6] + at)};
        const Halves pairs02 = LowHalvesInTurn(pairs01, pairs23), pairs13 = HighHalvesInTurn(pairs01, pairs23);
        const Words2 rows01 = TransposeBits2((Words2)LowHalvesInTurn(pairs02, pairs13));
        const Words2 rows23 = TransposeBits2((Words2)HighHalvesInTurn(pairs02, pairs13));
        StoreLittle64(TileRow(pixels, stride, n, r), __builtin_bswap64(rows01[0]));
        StoreLittle64(TileRow(pixels, stride, n, r + 1), __builtin_bswap64(rows01[1]));
        StoreLittle64(TileRow(pixels, stride, n, r + 2), __builtin_bswap64(rows23[0]));
        StoreLittle64(TileRow(pixels, stride, n, r + 3), __builtin_bswap64(rows23[1]));
    }
}

// Row r of tile n of a bit-plane layout as its planes, plane k in byte k.
template <TileLayout layout>
std::uint64_t GatherPlanes(const std::uint8_t* in, int n, int r)
{
    constexpr Planes planes = *PlanesOf(layout);
    const std::uint8_t* tile = in + planes.tileStride * static_cast<std::size_t>(n);
    std::uint64_t bits = 0;
#pragma GCC unroll 8
    for (int k = 0; k < planes.count; ++k)
        bits |= std::uint64_t{tile[planes.first[k] + planes.step[k] * static_cast<std::size_t>(r)]} << (8 * k);
    return bits;
}

// Tiles from..to-1, a row at a time; eight planes by transposition, cheaper
// than eight look-ups a row (four rows at a time for the four-pair layouts,
// two on big-endian processors).
template <TileLayout layout>
void DecodeAll(const std::uint8_t* in, int from, int to, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    if constexpr (kFourPairs<layout> && std::endian::native == std::endian::little) {
        for (int n = from; n < to; ++n) DecodeFourPairs<layout>(in, n, pixels, stride);
    } else if constexpr (PlanesOf(layout).has_value() && PlanesOf(layout)->count == 8) {
        for (int n = from; n < to; ++n)
#pragma GCC unroll 4
            for (int r = 0; r < 8; r += 2) {
                const Words2 rows = TransposeBits2(Words2{GatherPlanes<layout>(in, n, r), GatherPlanes<layout>(in, n, r + 1)});
                StoreLittle64(TileRow(pixels, stride, n, r), __builtin_bswap64(rows[0]));
                StoreLittle64(TileRow(pixels, stride, n, r + 1), __builtin_bswap64(rows[1]));
            }
    } else {
        for (int n = from; n < to; ++n)
            for (int r = 0; r < 8; ++r) StoreLittle64(TileRow(pixels, stride, n, r), DecodeRow<layout>(in, n, r));
    }
}

// Bit planes: with fewer than eight planes, the pixels of several rows share
// one transposition, each row's low bits in its own bits of every byte (four
// rows of one or two planes, two of three or four); two transpositions run
// side by side in a vector; plane pairs that lie side by side go out in one
// 16-bit store.
template <TileLayout layout>
void EncodePlanes(const std::uint8_t* pixels, std::ptrdiff_t stride, int from, int to, std::uint8_t* out)
{
    constexpr Planes planes = *PlanesOf(layout);
    // Bits a row takes in each byte, and rows in one transposition: the two
    // transpositions of a vector take a tile's eight rows or fewer.
    constexpr int width = planes.count <= 2 ? 2 : planes.count <= 4 ? 4 : 8;
    constexpr int rowsTogether = 8 / width;
    constexpr std::uint64_t low = 0x0101010101010101ull * ((1u << planes.count) - 1);
    for (int n = from; n < to; ++n) {
        std::uint8_t* tile = out + planes.tileStride * static_cast<std::size_t>(n);
        if constexpr (kFourPairs<layout> && std::endian::native == std::endian::little) {
            EncodeFourPairs<layout>(pixels, stride, n, tile);
            continue;
        }
#pragma GCC unroll 8
        for (int r = 0; r < 8; r += 2 * rowsTogether) {
            // Two transpositions side by side in one vector (SSE2, NEON).
            Words2 joined = {0, 0};
#pragma GCC unroll 8
            for (int g = 0; g < rowsTogether; ++g) {
                joined[0] |= (__builtin_bswap64(LoadLittle64(TileRow(pixels, stride, n, r + g))) & low) << (width * g);
                joined[1] |= (__builtin_bswap64(LoadLittle64(TileRow(pixels, stride, n, r + rowsTogether + g))) & low)
                             << (width * g);
            }
            const Words2 both = TransposeBits2(joined);
#pragma GCC unroll 2
            for (int half = 0; half < 2; ++half) {
                const std::uint64_t bits = both[half];
                const int r0 = r + half * rowsTogether;
#pragma GCC unroll 8
                for (int g = 0; g < rowsTogether; ++g) {
                    const std::uint64_t row = bits >> (8 * width * g);
                    const std::size_t rr = static_cast<std::size_t>(r0 + g);
#pragma GCC unroll 8
                    for (int k = 0; k < planes.count; ++k) {
                        if (kPairedWithPrevious<layout>[k]) continue;
                        const std::size_t at = planes.first[k] + planes.step[k] * rr;
                        tile[at] = static_cast<std::uint8_t>(row >> (8 * k));
                        if (k + 1 < planes.count && kPairedWithPrevious<layout>[k + 1])
                            tile[at + 1] = static_cast<std::uint8_t>(row >> (8 * k + 8));
                    }
                }
            }
        }
    }
}

template <TileLayout layout>
void EncodeAll(const std::uint8_t* pixels, std::ptrdiff_t stride, int from, int to, std::uint8_t* out)
{
    if constexpr (PlanesOf(layout).has_value()) {
        EncodePlanes<layout>(pixels, stride, from, to, out);
    } else {
        for (int n = from; n < to; ++n)
            for (int r = 0; r < 8; ++r) EncodeRow<layout>(LoadLittle64(TileRow(pixels, stride, n, r)), out, n, r);
    }
}

void ClearTiles(int from, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    for (int n = from; n < kBankTiles; ++n)
        for (int r = 0; r < 8; ++r) std::memset(TileRow(pixels, stride, n, r), 0, 8);
}

}  // namespace

void DecodeTilesFrom(TileLayout layout, const std::uint8_t* in, int from, int tiles, std::uint8_t* pixels,
                     std::ptrdiff_t stride)
{
    WithLayout(layout, [&](auto constant) { DecodeAll<decltype(constant)::value>(in, from, tiles, pixels, stride); });
    ClearTiles(tiles, pixels, stride);
}

void EncodeTilesFrom(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int from, int tiles,
                     std::uint8_t* out)
{
    WithLayout(layout, [&](auto constant) { EncodeAll<decltype(constant)::value>(pixels, stride, from, tiles, out); });
}

}  // namespace formats::portable
