#include "CbbFormat.h"

#include "BitMatrix.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t kHighHalf = 8192;
constexpr int kTileRecord = 32;

using bitmatrix::LoadLittle64;
using bitmatrix::PixelsToPlanes;
using bitmatrix::PlanesToPixels;
using bitmatrix::StoreLittle64;
using bitmatrix::TransposeBits;

// Offset of plane 0 of row r of tile n; planes 1, 2, 3 follow at +1, +16, +17,
// planes 4..7 at the same places in the high half.
std::size_t RowOffset(int n, int r)
{
    return static_cast<std::size_t>(kTileRecord * n + 2 * r);
}

}  // namespace

void DecodeCbbPixelsPortable(std::span<const std::uint8_t, kCbbFileBytes> bytes, std::uint8_t* pixels,
                             std::ptrdiff_t stride)
{
    const std::uint8_t* in = bytes.data();
    for (int ty = 0; ty < 16; ++ty) {
        for (int tx = 0; tx < 16; ++tx) {
            const int n = 16 * ty + tx;
            for (int r = 0; r < 8; ++r) {
                const std::size_t o = RowOffset(n, r);
                const std::uint64_t planes =
                    std::uint64_t{in[o]} | std::uint64_t{in[o + 1]} << 8 | std::uint64_t{in[o + 16]} << 16 |
                    std::uint64_t{in[o + 17]} << 24 | std::uint64_t{in[kHighHalf + o]} << 32 |
                    std::uint64_t{in[kHighHalf + o + 1]} << 40 | std::uint64_t{in[kHighHalf + o + 16]} << 48 |
                    std::uint64_t{in[kHighHalf + o + 17]} << 56;
                StoreLittle64(pixels + (8 * ty + r) * stride + 8 * tx, PlanesToPixels(planes));
            }
        }
    }
}

void EncodeCbbPixelsPortable(const std::uint8_t* pixels, std::ptrdiff_t stride,
                             std::span<std::uint8_t, kCbbFileBytes> bytes)
{
    std::uint8_t* out = bytes.data();
    for (int ty = 0; ty < 16; ++ty) {
        for (int tx = 0; tx < 16; ++tx) {
            const int n = 16 * ty + tx;
            for (int r = 0; r < 8; ++r) {
                const std::uint64_t planes =
                    PixelsToPlanes(LoadLittle64(pixels + (8 * ty + r) * stride + 8 * tx));
                const std::size_t o = RowOffset(n, r);
                out[o] = static_cast<std::uint8_t>(planes);
                out[o + 1] = static_cast<std::uint8_t>(planes >> 8);
                out[o + 16] = static_cast<std::uint8_t>(planes >> 16);
                out[o + 17] = static_cast<std::uint8_t>(planes >> 24);
                out[kHighHalf + o] = static_cast<std::uint8_t>(planes >> 32);
                out[kHighHalf + o + 1] = static_cast<std::uint8_t>(planes >> 40);
                out[kHighHalf + o + 16] = static_cast<std::uint8_t>(planes >> 48);
                out[kHighHalf + o + 17] = static_cast<std::uint8_t>(planes >> 56);
            }
        }
    }
}

namespace {

#if defined(__x86_64__)

// The same conversion a tile at a time, on processors with the Galois-field
// affine instruction: with a tile row's planes as the bit matrix and one
// selector bit per pixel, GF2P8AFFINEQB gathers a pixel's eight plane bits in
// one step. The conversion is its own inverse, so encoding uses it too.

// Byte c selects bit 7 - c of each matrix byte: pixel c of a tile row.
constexpr long long kPixelSelectors = 0x0102040810204080LL;

__attribute__((target("ssse3,gfni"))) void DecodeTiles(const std::uint8_t* in, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    const __m128i selectors = _mm_set1_epi64x(kPixelSelectors);
    // Planes 0..7 of a row stand in bytes 0..7 after the unpacks; the matrix
    // wants plane k in byte 7 - k.
    const __m128i reverse = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    for (int n = 0; n < 256; ++n) {
        const std::uint8_t* lo = in + RowOffset(n, 0);
        const __m128i p01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo));
        const __m128i p23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + 16));
        const __m128i p45 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + kHighHalf));
        const __m128i p67 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + kHighHalf + 16));
        const __m128i lowPlanes[2] = {_mm_unpacklo_epi16(p01, p23), _mm_unpackhi_epi16(p01, p23)};
        const __m128i highPlanes[2] = {_mm_unpacklo_epi16(p45, p67), _mm_unpackhi_epi16(p45, p67)};
        std::uint8_t* row = pixels + 8 * (n / 16) * stride + 8 * (n % 16);
        for (int half = 0; half < 2; ++half) {
            const __m128i rowPairs[2] = {_mm_unpacklo_epi32(lowPlanes[half], highPlanes[half]),
                                         _mm_unpackhi_epi32(lowPlanes[half], highPlanes[half])};
            for (const __m128i& planes : rowPairs) {
                const __m128i twoRows =
                    _mm_gf2p8affine_epi64_epi8(selectors, _mm_shuffle_epi8(planes, reverse), 0);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row), twoRows);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(row + stride), _mm_unpackhi_epi64(twoRows, twoRows));
                row += 2 * stride;
            }
        }
    }
}

__attribute__((target("ssse3,gfni"))) void EncodeTiles(const std::uint8_t* pixels, std::ptrdiff_t stride, std::uint8_t* out)
{
    const __m128i selectors = _mm_set1_epi64x(kPixelSelectors);
    // From plane k in byte 7 - k of each row to the file's pairs: planes 0-1,
    // 2-3, 4-5, 6-7 of the two rows, each pair in 32 bits.
    const __m128i toPairs = _mm_setr_epi8(7, 6, 15, 14, 5, 4, 13, 12, 3, 2, 11, 10, 1, 0, 9, 8);
    for (int n = 0; n < 256; ++n) {
        const std::uint8_t* row = pixels + 8 * (n / 16) * stride + 8 * (n % 16);
        __m128i pairs[4];
        for (__m128i& pair : pairs) {
            const __m128i rowPixels =
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + stride)));
            pair = _mm_shuffle_epi8(_mm_gf2p8affine_epi64_epi8(selectors, rowPixels, 0), toPairs);
            row += 2 * stride;
        }
        const __m128i rows03Low = _mm_unpacklo_epi32(pairs[0], pairs[1]);   // p01 r0-3, p23 r0-3
        const __m128i rows03High = _mm_unpackhi_epi32(pairs[0], pairs[1]);  // p45 r0-3, p67 r0-3
        const __m128i rows47Low = _mm_unpacklo_epi32(pairs[2], pairs[3]);
        const __m128i rows47High = _mm_unpackhi_epi32(pairs[2], pairs[3]);
        std::uint8_t* lo = out + RowOffset(n, 0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lo), _mm_unpacklo_epi64(rows03Low, rows47Low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lo + 16), _mm_unpackhi_epi64(rows03Low, rows47Low));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lo + kHighHalf), _mm_unpacklo_epi64(rows03High, rows47High));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lo + kHighHalf + 16), _mm_unpackhi_epi64(rows03High, rows47High));
    }
}

bool HasTileInstructions()
{
    static const bool has = __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("gfni");
    return has;
}

#else

bool HasTileInstructions() { return false; }
void DecodeTiles(const std::uint8_t*, std::uint8_t*, std::ptrdiff_t) {}
void EncodeTiles(const std::uint8_t*, std::ptrdiff_t, std::uint8_t*) {}

#endif

}  // namespace

void DecodeCbbPixels(std::span<const std::uint8_t, kCbbFileBytes> bytes, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    if (HasTileInstructions())
        DecodeTiles(bytes.data(), pixels, stride);
    else
        DecodeCbbPixelsPortable(bytes, pixels, stride);
}

void EncodeCbbPixels(const std::uint8_t* pixels, std::ptrdiff_t stride, std::span<std::uint8_t, kCbbFileBytes> bytes)
{
    if (HasTileInstructions())
        EncodeTiles(pixels, stride, bytes.data());
    else
        EncodeCbbPixelsPortable(pixels, stride, bytes);
}
