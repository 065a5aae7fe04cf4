// The tile codec for processors with AVX-512 VBMI and GFNI. Every function
// that uses those instructions carries their target attribute
// (PIXORIA_FAST_TILES) and has internal linkage, so the rest of the program
// runs on any x86-64 processor and the caller picks this one at run time.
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

#include "formats/TileKernels.h"

#include "formats/TileLayoutTable.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace formats::kernels {

#if defined(__x86_64__)

namespace {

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
    case TileLayout::FourBitRows:
    case TileLayout::FourBitInterleaved: return 4;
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

}  // namespace

int DecodeAvx512(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    int done = 0;
    WithLayout(layout, [&](auto constant) { done = DecodeFast<decltype(constant)::value>(in, tiles, pixels, stride); });
    return done;
}

int EncodeAvx512(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out)
{
    int done = 0;
    WithLayout(layout, [&](auto constant) { done = EncodeFast<decltype(constant)::value>(pixels, stride, tiles, out); });
    return done;
}

#else

int DecodeAvx512(TileLayout, const std::uint8_t*, int, std::uint8_t*, std::ptrdiff_t) { return 0; }
int EncodeAvx512(TileLayout, const std::uint8_t*, std::ptrdiff_t, int, std::uint8_t*) { return 0; }

#endif

}  // namespace formats::kernels
