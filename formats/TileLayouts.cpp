#include "formats/TileLayouts.h"

#include "formats/BitMatrix.h"
#include "formats/CbbFormat.h"
#include "formats/GcbFormat.h"
#include "formats/TileKernels.h"
#include "formats/TileLayoutTable.h"
#include "formats/TypedValues.h"

#include <algorithm>
#include <cctype>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace formats {

namespace {

// The rows' infos side by side, as TileLayouts() gives them.
constexpr auto kLayouts = [] {
    std::array<TileLayoutInfo, kTileLayoutCount> infos{};
    for (std::size_t i = 0; i < kTileLayoutCount; ++i) infos[i] = kTileLayoutTable[i].info;
    return infos;
}();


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

// ---- The same on processors with AVX-512 VBMI and GFNI.
//
// Tiles go in steps of `group` side by side in one tile row, whose layout
// bytes (at most 128) fit in two registers: a "window" whose bytes 0-63 lie
// at the step's start and bytes 64-127 right after them (for cbb, in the
// high half). The pixels of a step fill `group` registers, each holding
// eight tile rows of eight pixels, laid out so that whole rows of the
// picture go out in one store (16 tiles: 64 bytes; fewer: 32 or 16 bytes).
//
// Decoding permutes the window into each pixel register (VPERMT2B), then:
// for bit planes each 8-byte lane holds a tile row's plane k in byte 7 - k,
// and GF2P8AFFINEQB transposes the lane's bit matrix into the row's eight
// pixels; packed nibbles are pulled out by VPMULTISHIFTQB; bytes are done.
// Encoding runs the other way: the same transposition (with a selector that
// puts the planes where the register's share of the window wants them),
// merging as many tile rows into a lane as there are planes to spare, or
// VPMADDUBSW joining two nibbles, then one permutation from two registers
// to each 64 bytes of the window.

#if defined(__x86_64__)

// Where a cbb bank's high half begins.
constexpr std::size_t kHighHalfBytes = kCbbFileBytes / 2;

enum class FastKind { Planes, Nibbles, Bytes };

struct FastKernel {
    FastKind kind = FastKind::Bytes;
    int group = 0;                     // tiles a step, a divisor of 16
    int windowBytes = 0;               // layout bytes of a step
    std::size_t stepBytes = 0;         // from one step's first byte to the next's
    std::size_t secondHalf = 64;       // where window bytes 64-127 lie from a step's first byte
    std::uint64_t encodeSelector = 0;  // planes: byte k holds 1 << k for each plane k
    int planes = 0;
    int perLane = 1;                   // planes: pixel registers merged into one for encoding
    std::array<std::array<std::uint8_t, 64>, 16> decodeIndex{};  // window byte of each pixel register byte
    std::array<std::uint64_t, 16> decodeKeep{};                  // the bytes that take one (others 0)
    std::array<std::array<std::uint8_t, 64>, 2> encodeIndex{};   // merged register byte of each window byte
};

constexpr int FastGroup(TileLayout layout)
{
    switch (layout) {
    case TileLayout::OneBit: return 16;
    case TileLayout::TwoBitPlanes:
    case TileLayout::TwoBitRows: return 8;
    case TileLayout::ThreeBitRows:
    case TileLayout::FourBitRows: return 4;
    case TileLayout::EightBitRows:
    case TileLayout::Cbb:
    case TileLayout::FourBitLowFirst:
    case TileLayout::FourBitHighFirst:
    case TileLayout::EightBit: break;
    }
    return 2;
}

// The tile (in the step) and row of lane q of pixel register j.
constexpr std::pair<int, int> LaneTileRow(int group, int j, int q)
{
    if (group >= 8) return {8 * (j % (group / 8)) + q, j / (group / 8)};
    return {q % group, j * (8 / group) + q / group};
}

// The window byte of plane i (bit planes), byte i of the row (nibbles and
// bytes), of row r of tile t of a step.
constexpr int WindowByte(TileLayout layout, int t, int r, int i)
{
    if (const std::optional<Planes> planes = PlanesOf(layout)) {
        const std::size_t at = planes->tileStride * static_cast<std::size_t>(t) +
                               planes->first[static_cast<std::size_t>(i)] +
                               planes->step[static_cast<std::size_t>(i)] * static_cast<std::size_t>(r);
        return static_cast<int>(at < kHighHalfBytes ? at : at - kHighHalfBytes + 64);
    }
    if (layout == TileLayout::EightBit) return 64 * t + 8 * r + i;
    return 32 * t + 4 * r + i;
}

constexpr FastKernel MakeFastKernel(TileLayout layout)
{
    FastKernel k;
    const std::optional<Planes> planes = PlanesOf(layout);
    k.kind = planes ? FastKind::Planes : layout == TileLayout::EightBit ? FastKind::Bytes : FastKind::Nibbles;
    k.group = FastGroup(layout);
    const std::size_t tileBytes = planes ? planes->tileStride : k.kind == FastKind::Bytes ? 64 : 32;
    k.stepBytes = tileBytes * static_cast<std::size_t>(k.group);
    k.windowBytes = layout == TileLayout::Cbb ? 128 : static_cast<int>(k.stepBytes);
    k.secondHalf = layout == TileLayout::Cbb ? kHighHalfBytes : 64;
    if (planes) {
        k.planes = planes->count;
        k.perLane = 8 / planes->count;
        for (int i = 0; i < planes->count; ++i) k.encodeSelector |= std::uint64_t{1} << i << (8 * i);
    }
    // Each window byte is written exactly once in encoding: count them.
    std::array<int, 128> written{};
    auto encodeFrom = [&](int w, int from) {
        if (w < 0 || w >= k.windowBytes || from < 0 || from >= 128) throw "a byte outside the window";
        k.encodeIndex[static_cast<std::size_t>(w / 64)][static_cast<std::size_t>(w % 64)] = static_cast<std::uint8_t>(from);
        ++written[static_cast<std::size_t>(w)];
    };
    auto decodeFrom = [&](int j, int b, int w) {
        if (w < 0 || w >= k.windowBytes) throw "a byte outside the window";
        k.decodeIndex[static_cast<std::size_t>(j)][static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(w);
        k.decodeKeep[static_cast<std::size_t>(j)] |= std::uint64_t{1} << b;
    };
    for (int j = 0; j < k.group; ++j)
        for (int q = 0; q < 8; ++q) {
            const auto [t, r] = LaneTileRow(k.group, j, q);
            switch (k.kind) {
            case FastKind::Planes:
                for (int i = 0; i < k.planes; ++i) {
                    decodeFrom(j, 8 * q + 7 - i, WindowByte(layout, t, r, i));
                    encodeFrom(WindowByte(layout, t, r, i), 64 * (j / k.perLane) + 8 * q + k.planes * (j % k.perLane) + i);
                }
                break;
            case FastKind::Nibbles:
                for (int i = 0; i < 4; ++i) {
                    decodeFrom(j, 8 * q + i, WindowByte(layout, t, r, i));
                    encodeFrom(WindowByte(layout, t, r, i), 64 * j + 8 * q + 2 * i);
                }
                break;
            case FastKind::Bytes:
                for (int i = 0; i < 8; ++i) {
                    decodeFrom(j, 8 * q + i, WindowByte(layout, t, r, i));
                    encodeFrom(WindowByte(layout, t, r, i), 64 * j + 8 * q + i);
                }
                break;
            }
        }
    for (int w = 0; w < 128; ++w)
        if (written[static_cast<std::size_t>(w)] != (w < k.windowBytes ? 1 : 0)) throw "a window byte not written once";
    if (k.group / k.perLane > 2) throw "more than two registers to permute from";
    return k;
}

template <TileLayout layout>
constexpr FastKernel kFastKernel = MakeFastKernel(layout);

#define PIXORIA_FAST_TILES __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni")))

// Byte c selects bit 7 - c of each matrix byte: pixel c of a tile row.
constexpr long long kPixelSelectors = 0x0102040810204080LL;

// A mask of the first `count` bytes of a register.
constexpr __mmask64 FirstBytes(int count)
{
    return count >= 64 ? ~__mmask64{0} : count <= 0 ? __mmask64{0} : (__mmask64{1} << count) - 1;
}

// Pixel register j of a step whose tile row 0 begins at `at`.
template <int group>
PIXORIA_FAST_TILES __m512i LoadPixels(const std::uint8_t* at, std::ptrdiff_t stride, int j)
{
    if constexpr (group >= 8) {
        return _mm512_loadu_si512(at + (j / (group / 8)) * stride + 64 * (j % (group / 8)));
    } else if constexpr (group == 4) {
        const std::uint8_t* row = at + 2 * j * stride;
        const __m512i low = _mm512_maskz_loadu_epi8(FirstBytes(32), row);
        return _mm512_maskz_inserti64x4(0xFF, low, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + stride)), 1);
    } else {
        const std::uint8_t* row = at + 4 * j * stride;
        __m512i v = _mm512_maskz_loadu_epi8(FirstBytes(16), row);
        v = _mm512_maskz_inserti32x4(0xFFFF, v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + stride)), 1);
        v = _mm512_maskz_inserti32x4(0xFFFF, v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * stride)), 2);
        return _mm512_maskz_inserti32x4(0xFFFF, v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * stride)), 3);
    }
}

template <int group>
PIXORIA_FAST_TILES void StorePixels(std::uint8_t* at, std::ptrdiff_t stride, int j, __m512i v)
{
    if constexpr (group >= 8) {
        _mm512_storeu_si512(at + (j / (group / 8)) * stride + 64 * (j % (group / 8)), v);
    } else if constexpr (group == 4) {
        std::uint8_t* row = at + 2 * j * stride;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row), _mm512_maskz_extracti64x4_epi64(0xF, v, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + stride), _mm512_maskz_extracti64x4_epi64(0xF, v, 1));
    } else {
        std::uint8_t* row = at + 4 * j * stride;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm512_maskz_extracti32x4_epi32(0xF, v, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + stride), _mm512_maskz_extracti32x4_epi32(0xF, v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 2 * stride), _mm512_maskz_extracti32x4_epi32(0xF, v, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + 3 * stride), _mm512_maskz_extracti32x4_epi32(0xF, v, 3));
    }
}

// Pixel register j of step s.
template <TileLayout layout>
PIXORIA_FAST_TILES inline __m512i DecodeRows(const std::uint8_t* in, int s, int j)
{
    constexpr const FastKernel& k = kFastKernel<layout>;
    constexpr __mmask64 lowBytes = FirstBytes(k.windowBytes), highBytes = FirstBytes(k.windowBytes - 64);
    const std::uint8_t* window = in + k.stepBytes * static_cast<std::size_t>(s);
    const __m512i low = _mm512_maskz_loadu_epi8(lowBytes, window);
    const __m512i high = _mm512_maskz_loadu_epi8(highBytes, window + k.secondHalf);
    const __m512i index = _mm512_loadu_si512(k.decodeIndex[static_cast<std::size_t>(j)].data());
    const __m512i v = _mm512_maskz_permutex2var_epi8(k.decodeKeep[static_cast<std::size_t>(j)], low, index, high);
    if constexpr (k.kind == FastKind::Planes) {
        return _mm512_gf2p8affine_epi64_epi8(_mm512_set1_epi64(kPixelSelectors), v, 0);
    } else if constexpr (k.kind == FastKind::Nibbles) {
        // Nibble c of a row's four bytes: bits 4c on, or the other of its byte.
        const __m512i shifts =
            _mm512_set1_epi64(layout == TileLayout::FourBitLowFirst ? 0x1C1814100C080400LL : 0x181C1014080C0004LL);
        return _mm512_and_si512(_mm512_maskz_multishift_epi64_epi8(~__mmask64{0}, shifts, v), _mm512_set1_epi8(0x0F));
    } else {
        return v;
    }
}

// The whole steps of tiles 0..tiles-1; returns the tiles done.
template <TileLayout layout>
PIXORIA_FAST_TILES int DecodeFast(const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    constexpr int group = kFastKernel<layout>.group;
    const int steps = tiles / group;
    int s = 0;
    if constexpr (group == 2) {
        // Two steps at a time, their rows joined to 32 bytes: half the stores.
        const __m512i upperRows = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
        const __m512i lowerRows = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
        for (; s + 1 < steps; s += 2) {
            const int first = group * s;
            std::uint8_t* at = pixels + 8 * (first / 16) * stride + 8 * (first % 16);
            for (int j = 0; j < group; ++j) {
                const __m512i left = DecodeRows<layout>(in, s, j), right = DecodeRows<layout>(in, s + 1, j);
                StorePixels<4>(at, stride, 2 * j, _mm512_permutex2var_epi64(left, upperRows, right));
                StorePixels<4>(at, stride, 2 * j + 1, _mm512_permutex2var_epi64(left, lowerRows, right));
            }
        }
    }
    for (; s < steps; ++s) {
        const int first = group * s;
        std::uint8_t* at = pixels + 8 * (first / 16) * stride + 8 * (first % 16);
        for (int j = 0; j < group; ++j) StorePixels<group>(at, stride, j, DecodeRows<layout>(in, s, j));
    }
    return steps * group;
}

template <TileLayout layout>
PIXORIA_FAST_TILES int EncodeFast(const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out)
{
    constexpr const FastKernel& k = kFastKernel<layout>;
    constexpr int group = k.group;
    constexpr __mmask64 lowBytes = FirstBytes(k.windowBytes), highBytes = FirstBytes(k.windowBytes - 64);
    const __m512i lowNibbles = _mm512_set1_epi8(0x0F);
    // Left pixel times 1 and right times 16, or the other way round.
    const __m512i nibbleWeights = _mm512_set1_epi16(layout == TileLayout::FourBitLowFirst ? 0x1001 : 0x0110);
    const __m512i lowIndex = _mm512_loadu_si512(k.encodeIndex[0].data());
    const __m512i highIndex = _mm512_loadu_si512(k.encodeIndex[1].data());
    const int steps = tiles / group;
    for (int s = 0; s < steps; ++s) {
        const int first = group * s;
        const std::uint8_t* at = pixels + 8 * (first / 16) * stride + 8 * (first % 16);
        __m512i merged[2] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
        for (int j = 0; j < group; ++j) {
            const __m512i row = LoadPixels<group>(at, stride, j);
            if constexpr (k.kind == FastKind::Planes) {
                // Plane i of the lane's pixels to byte planes * (j % perLane) + i.
                const __m512i selector = _mm512_set1_epi64(
                    static_cast<long long>(k.encodeSelector << (8 * k.planes * (j % k.perLane))));
                merged[j / k.perLane] =
                    _mm512_or_si512(merged[j / k.perLane], _mm512_gf2p8affine_epi64_epi8(selector, row, 0));
            } else if constexpr (k.kind == FastKind::Nibbles) {
                merged[j] = _mm512_maddubs_epi16(_mm512_and_si512(row, lowNibbles), nibbleWeights);
            } else {
                merged[j] = row;
            }
        }
        std::uint8_t* window = out + k.stepBytes * static_cast<std::size_t>(s);
        _mm512_mask_storeu_epi8(window, lowBytes, _mm512_permutex2var_epi8(merged[0], lowIndex, merged[1]));
        if constexpr (highBytes != 0)
            _mm512_mask_storeu_epi8(window + k.secondHalf, highBytes,
                                    _mm512_permutex2var_epi8(merged[0], highIndex, merged[1]));
    }
    return steps * group;
}

bool HasFastTiles()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni");
    return has;
}

#else

template <TileLayout>
int DecodeFast(const std::uint8_t*, int, std::uint8_t*, std::ptrdiff_t) { return 0; }
template <TileLayout>
int EncodeFast(const std::uint8_t*, std::ptrdiff_t, int, std::uint8_t*) { return 0; }

#endif
}  // namespace

std::span<const TileLayoutInfo> TileLayouts()
{
    return kLayouts;
}

const TileLayoutInfo& LayoutInfo(TileLayout layout)
{
    return kLayouts[static_cast<std::size_t>(layout)];
}

namespace {

// The names people search for where a layout is one console's own.
struct LayoutAlias {
    const char* name;
    TileLayout layout;
};

const LayoutAlias kAliases[] = {
    {"nes", TileLayout::TwoBitPlanes},        {"famicom", TileLayout::TwoBitPlanes},
    {"gb", TileLayout::TwoBitRows},           {"gameboy", TileLayout::TwoBitRows},
    {"gbc", TileLayout::TwoBitRows},          {"snes-2bpp", TileLayout::TwoBitRows},
    {"snes-3bpp", TileLayout::ThreeBitRows},  {"snes", TileLayout::FourBitRows},
    {"snes-4bpp", TileLayout::FourBitRows},   {"pce", TileLayout::FourBitRows},
    {"snes-8bpp", TileLayout::EightBitRows},  {"gba", TileLayout::FourBitLowFirst},
    {"gba-4bpp", TileLayout::FourBitLowFirst}, {"nds", TileLayout::FourBitLowFirst},
    {"genesis", TileLayout::FourBitHighFirst}, {"megadrive", TileLayout::FourBitHighFirst},
    {"md", TileLayout::FourBitHighFirst},     {"gba-8bpp", TileLayout::EightBit},
};

}  // namespace

std::optional<TileLayout> TileLayoutFromName(std::string_view name)
{
    for (const TileLayoutInfo& info : kLayouts)
        if (SameName(name, info.name)) return info.layout;
    for (const LayoutAlias& alias : kAliases)
        if (SameName(name, alias.name)) return alias.layout;
    return std::nullopt;
}

std::string LayoutAliases(TileLayout layout)
{
    std::string names;
    for (const LayoutAlias& alias : kAliases)
        if (alias.layout == layout) names += std::string(names.empty() ? "" : " ") + alias.name;
    return names;
}

std::size_t TileRangeBytes(TileLayout layout, int tiles)
{
    if (layout == TileLayout::Cbb) return kCbbFileBytes;
    return LayoutInfo(layout).tileBytes * static_cast<std::size_t>(tiles);
}

namespace {

// Tiles from..tiles-1 in the portable form, the pixels of the rest cleared.
void DecodeFrom(TileLayout layout, const std::uint8_t* in, int from, int tiles, std::uint8_t* pixels,
                std::ptrdiff_t stride)
{
    WithLayout(layout, [&](auto constant) { DecodeAll<decltype(constant)::value>(in, from, tiles, pixels, stride); });
    ClearTiles(tiles, pixels, stride);
}

void EncodeFrom(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int from, int tiles,
                std::uint8_t* out)
{
    WithLayout(layout, [&](auto constant) { EncodeAll<decltype(constant)::value>(pixels, stride, from, tiles, out); });
}

}  // namespace

// ---- Codec paths.

namespace {

struct PathInfo {
    CodecPath path;
    const char* name;
};

constexpr PathInfo kPaths[] = {
    {CodecPath::Avx512, "avx512"}, {CodecPath::Avx2Gfni, "avx2-gfni"}, {CodecPath::Avx2, "avx2"},
    {CodecPath::Ssse3, "ssse3"},   {CodecPath::Portable, "portable"},
};

CodecPath BestCodecPath()
{
    for (const PathInfo& info : kPaths)
        if (CodecPathRuns(info.path)) return info.path;
    return CodecPath::Portable;
}

// The active path, decided once: the environment's choice when this
// processor runs it.
CodecPath ChooseCodecPath()
{
    const CodecPath best = BestCodecPath();
    const char* asked = std::getenv("PIXORIA_CODEC_PATH");
    if (!asked || !*asked) return best;
    const std::optional<CodecPath> path = CodecPathFromName(asked);
    if (path && CodecPathRuns(*path)) return *path;
    std::fprintf(stderr, "PIXORIA_CODEC_PATH=%s: %s; the %s path runs\n", asked,
                 path ? "this processor cannot run that path" : "no such path (avx512, avx2-gfni, avx2, ssse3, portable)",
                 CodecPathName(best));
    return best;
}

// What the range of tiles asked for needs, or a clear refusal: a caller's
// mistake must not become a read or a write past the bytes.
void CheckTiles(const char* what, TileLayout layout, std::size_t bytes, int tiles, std::ptrdiff_t stride)
{
    if (tiles < 1 || tiles > kBankTiles)
        throw std::invalid_argument(std::string(what) + ": " + std::to_string(tiles) + " tiles; 1 to 256 are possible");
    if (stride < 128)
        throw std::invalid_argument(std::string(what) + ": rows " + std::to_string(stride) +
                                    " bytes apart, less than the bank's 128 pixels");
    const std::size_t needed = TileRangeBytes(layout, tiles);
    if (bytes < needed)
        throw std::invalid_argument(std::string(what) + ": " + std::to_string(tiles) + " tiles of " +
                                    LayoutInfo(layout).name + " take " + std::to_string(needed) + " bytes, but " +
                                    std::to_string(bytes) + " are given");
}

}  // namespace

const char* CodecPathName(CodecPath path)
{
    for (const PathInfo& info : kPaths)
        if (info.path == path) return info.name;
    return "portable";
}

std::optional<CodecPath> CodecPathFromName(std::string_view name)
{
    for (const PathInfo& info : kPaths)
        if (name == info.name) return info.path;
    return std::nullopt;
}

bool CodecPathRuns(CodecPath path)
{
#if defined(__x86_64__)
    switch (path) {
    case CodecPath::Avx512: return HasFastTiles();
    case CodecPath::Avx2Gfni: return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("gfni");
    case CodecPath::Avx2: return __builtin_cpu_supports("avx2");
    case CodecPath::Ssse3: return __builtin_cpu_supports("ssse3");
    case CodecPath::Portable: return true;
    }
    return false;
#else
    return path == CodecPath::Portable;
#endif
}

std::vector<CodecPath> CodecPathsHere()
{
    std::vector<CodecPath> paths;
    for (const PathInfo& info : kPaths)
        if (CodecPathRuns(info.path)) paths.push_back(info.path);
    return paths;
}

CodecPath ActiveCodecPath()
{
    static const CodecPath path = ChooseCodecPath();
    return path;
}

// Whole steps of tiles on the path, the few after them in the portable form.
void DecodeTilesOn(CodecPath path, TileLayout layout, std::span<const std::uint8_t> bytes, int tiles,
                   std::uint8_t* pixels, std::ptrdiff_t stride)
{
    CheckTiles("DecodeTiles", layout, bytes.size(), tiles, stride);
    if (!CodecPathRuns(path)) path = BestCodecPath();
    const std::uint8_t* in = bytes.data();
    int done = 0;
    switch (path) {
    case CodecPath::Avx512:
        WithLayout(layout, [&](auto constant) { done = DecodeFast<decltype(constant)::value>(in, tiles, pixels, stride); });
        break;
    case CodecPath::Avx2Gfni: done = kernels::DecodeAvx2Gfni(layout, in, tiles, pixels, stride); break;
    case CodecPath::Avx2: done = kernels::DecodeAvx2(layout, in, tiles, pixels, stride); break;
    case CodecPath::Ssse3: done = kernels::DecodeSsse3(layout, in, tiles, pixels, stride); break;
    case CodecPath::Portable: break;
    }
    DecodeFrom(layout, in, done, tiles, pixels, stride);
}

void EncodeTilesOn(CodecPath path, TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                   std::span<std::uint8_t> bytes)
{
    CheckTiles("EncodeTiles", layout, bytes.size(), tiles, stride);
    if (!CodecPathRuns(path)) path = BestCodecPath();
    std::uint8_t* out = bytes.data();
    int done = 0;
    switch (path) {
    case CodecPath::Avx512:
        WithLayout(layout, [&](auto constant) { done = EncodeFast<decltype(constant)::value>(pixels, stride, tiles, out); });
        break;
    case CodecPath::Avx2Gfni: done = kernels::EncodeAvx2Gfni(layout, pixels, stride, tiles, out); break;
    case CodecPath::Avx2: done = kernels::EncodeAvx2(layout, pixels, stride, tiles, out); break;
    case CodecPath::Ssse3: done = kernels::EncodeSsse3(layout, pixels, stride, tiles, out); break;
    case CodecPath::Portable: break;
    }
    EncodeFrom(layout, pixels, stride, done, tiles, out);
}

void DecodeTiles(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                 std::ptrdiff_t stride)
{
    DecodeTilesOn(ActiveCodecPath(), layout, bytes, tiles, pixels, stride);
}

void EncodeTiles(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                 std::span<std::uint8_t> bytes)
{
    EncodeTilesOn(ActiveCodecPath(), layout, pixels, stride, tiles, bytes);
}

void DecodeTilesPortable(TileLayout layout, std::span<const std::uint8_t> bytes, int tiles, std::uint8_t* pixels,
                         std::ptrdiff_t stride)
{
    DecodeTilesOn(CodecPath::Portable, layout, bytes, tiles, pixels, stride);
}

void EncodeTilesPortable(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles,
                         std::span<std::uint8_t> bytes)
{
    EncodeTilesOn(CodecPath::Portable, layout, pixels, stride, tiles, bytes);
}

}  // namespace formats
