#include "formats/TileKernels.h"

#include "formats/TileLayoutTable.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace formats::kernels {

#if defined(__x86_64__)

namespace {

// A step works on a tile (two in 256-bit registers, one in each half) as
// four row registers, register j holding rows 2j and 2j + 1 in its eight-
// byte lanes. Decoding loads the tile's bytes in chunks of 16 (or 8), fills
// each row register with one byte shuffle per chunk that holds some of its
// bytes, turns it into pixels and stores the two rows; encoding runs the
// other way. How a register turns into pixels depends on the layout:
//
//   Transpose  bit planes: plane k in byte k of a row's lane, and the 8x8 bit
//              matrix transposed in three rounds of shifts (or with GFNI one
//              GF2P8AFFINEQB, plane k then in byte 7 - k); four planes share
//              a lane between rows r and r + 4, one transposition for both;
//   Test       up to three planes without GFNI: one register a plane with
//              the row's plane byte in all eight bytes of its lane; a
//              compare with each pixel's bit gives the plane's bit, cheaper
//              than a transposition for so few planes; encoding sums each
//              plane's bits with PSADBW;
//   Nibbles    two pixels a byte: the byte in both pixels' bytes, each keeps
//              its nibble; encoding joins two pixels with PMADDUBSW;
//   Bytes      one byte a pixel, as it is.
enum class Kind { Transpose, Test, Nibbles, Bytes };

constexpr std::uint8_t kNone = 0x80;  // a shuffle index that gives 0

struct Tables {
    Kind decodeKind = Kind::Bytes;
    Kind encodeKind = Kind::Bytes;
    int planes = 0;
    int groups = 1;  // registers filled for each row register (Test: one a plane)
    // Four planes without GFNI: one transposition for two row registers,
    // rows r and r + 4 in the low and high half of each lane.
    bool merged = false;
    int registers = 4;
    int chunks = 0;
    std::size_t tileStride = 0;
    std::size_t chunkAt[4] = {};  // from the tile's first byte
    int chunkBytes[4] = {};       // 16 or 8
    std::uint8_t decode[3][4][4][16] = {};  // [group][row register][chunk][byte of the register]
    bool decodeUses[3][4][4] = {};
    std::uint8_t encode[4][4][16] = {};  // [chunk][row register][byte of the chunk]
    bool encodeUses[4][4] = {};
};

// The chunk and the byte in it of a tile's byte `at`.
constexpr void ChunkOf(const Tables& t, std::size_t at, int& chunk, int& byte)
{
    for (int i = 0; i < t.chunks; ++i)
        if (at >= t.chunkAt[i] && at < t.chunkAt[i] + static_cast<std::size_t>(t.chunkBytes[i])) {
            chunk = i;
            byte = static_cast<int>(at - t.chunkAt[i]);
            return;
        }
    throw "a byte outside the tile's chunks";
}

constexpr Tables MakeTables(TileLayout layout, bool gfni)
{
    Tables t;
    const std::optional<Planes> planes = PlanesOf(layout);
    const std::size_t tileBytes = planes ? static_cast<std::size_t>(8 * planes->count)
                                  : layout == TileLayout::EightBit ? 64
                                                                   : 32;
    t.tileStride = planes ? planes->tileStride : tileBytes;
    // The 16-byte chunks from the tile's start that its bytes lie in, lowest
    // first: each read and written whole, or its first 8 bytes at the end.
    const auto addByte = [&](std::size_t at) {
        const std::size_t start = at / 16 * 16;
        int i = 0;
        while (i < t.chunks && t.chunkAt[i] != start) ++i;
        if (i == t.chunks) {
            if (t.chunks == 4) throw "a tile's bytes in more than four chunks";
            if (i > 0 && t.chunkAt[i - 1] > start) throw "a plane's bytes below an earlier plane's chunk";
            t.chunkAt[t.chunks++] = start;
            t.chunkBytes[i] = 0;
        }
        t.chunkBytes[i] = std::max(t.chunkBytes[i], static_cast<int>(at - start) < 8 ? 8 : 16);
    };
    t.chunks = 0;
    if (planes) {
        for (int k = 0; k < planes->count; ++k)
            for (std::size_t r = 0; r < 8; ++r)
                addByte(planes->first[static_cast<std::size_t>(k)] + planes->step[static_cast<std::size_t>(k)] * r);
    } else {
        for (std::size_t at = 0; at < tileBytes; ++at) addByte(at);
    }
    if (planes) {
        t.planes = planes->count;
        t.decodeKind = gfni ? Kind::Transpose : planes->count <= 3 ? Kind::Test : Kind::Transpose;
        t.encodeKind = gfni ? Kind::Transpose : planes->count <= 3 ? Kind::Test : Kind::Transpose;
        t.groups = t.decodeKind == Kind::Test ? planes->count : 1;
        t.merged = !gfni && planes->count == 4;
        t.registers = t.merged ? 2 : 4;
    } else {
        t.decodeKind = t.encodeKind = layout == TileLayout::EightBit ? Kind::Bytes : Kind::Nibbles;
    }
    for (auto& group : t.decode)
        for (auto& reg : group)
            for (auto& chunk : reg)
                for (auto& b : chunk) b = kNone;
    for (auto& chunk : t.encode)
        for (auto& reg : chunk)
            for (auto& b : reg) b = kNone;

    // The tile's byte for byte b of row register j (group g), if any.
    const auto decodeSource = [&](int g, int j, int b) -> long {
        int r = 2 * j + b / 8, c = b % 8;
        if (t.merged && c >= 4) {
            r += 4;
            c -= 4;
        }
        if (planes) {
            const int k = t.decodeKind == Kind::Test ? g : gfni ? 7 - c : c;
            if (k < 0 || k >= planes->count) return -1;
            return static_cast<long>(planes->first[static_cast<std::size_t>(k)] +
                                     planes->step[static_cast<std::size_t>(k)] * static_cast<std::size_t>(r));
        }
        if (layout == TileLayout::EightBit) return 8 * r + c;
        return 4 * r + c / 2;
    };
    for (int g = 0; g < t.groups; ++g)
        for (int j = 0; j < t.registers; ++j)
            for (int b = 0; b < 16; ++b) {
                const long at = decodeSource(g, j, b);
                if (at < 0) continue;
                int chunk = 0, byte = 0;
                ChunkOf(t, static_cast<std::size_t>(at), chunk, byte);
                t.decode[g][j][chunk][b] = static_cast<std::uint8_t>(byte);
                t.decodeUses[g][j][chunk] = true;
            }
    // Encoding: each byte of the tile comes from one byte of one row register.
    const auto place = [&](std::size_t at, int j, int b) {
        int chunk = 0, byte = 0;
        ChunkOf(t, at, chunk, byte);
        if (t.encode[chunk][j][byte] != kNone) throw "a tile byte written twice";
        t.encode[chunk][j][byte] = static_cast<std::uint8_t>(b);
        t.encodeUses[chunk][j] = true;
    };
    for (int r = 0; r < 8; ++r) {
        const int j = t.merged ? (r % 4) / 2 : r / 2, lane = 8 * (r % 2) + (t.merged && r >= 4 ? 4 : 0);
        if (planes) {
            for (int k = 0; k < planes->count; ++k)
                place(planes->first[static_cast<std::size_t>(k)] +
                          planes->step[static_cast<std::size_t>(k)] * static_cast<std::size_t>(r),
                      j, lane + (gfni ? 7 - k : k));
        } else if (layout == TileLayout::EightBit) {
            for (int c = 0; c < 8; ++c) place(static_cast<std::size_t>(8 * r + c), j, lane + c);
        } else {
            for (int i = 0; i < 4; ++i) place(static_cast<std::size_t>(4 * r + i), j, lane + 2 * i);
        }
    }
    // Every byte of every chunk is written exactly once, by one register.
    for (int i = 0; i < t.chunks; ++i)
        for (int byte = 0; byte < t.chunkBytes[i]; ++byte) {
            int from = 0;
            for (int j = 0; j < 4; ++j) from += t.encode[i][j][byte] != kNone;
            if (from != 1) throw "a chunk byte not written once";
        }
    return t;
}

template <TileLayout layout, bool gfni>
constexpr Tables kTables = MakeTables(layout, gfni);

// Byte c of a row selects bit 7 - c: pixel c of a plane byte.
constexpr long long kPixelBits = 0x0102040810204080LL;

}  // namespace

namespace ssse3 {
#define PIXORIA_KERNEL_TARGET __attribute__((target("ssse3")))
#define PIXORIA_KERNEL_WIDTH 128
#define PIXORIA_KERNEL_GFNI false
#include "formats/TileKernel.inc"
#undef PIXORIA_KERNEL_TARGET
#undef PIXORIA_KERNEL_WIDTH
#undef PIXORIA_KERNEL_GFNI
}  // namespace ssse3

namespace avx2 {
#define PIXORIA_KERNEL_TARGET __attribute__((target("avx2")))
#define PIXORIA_KERNEL_WIDTH 256
#define PIXORIA_KERNEL_GFNI false
#include "formats/TileKernel.inc"
#undef PIXORIA_KERNEL_TARGET
#undef PIXORIA_KERNEL_WIDTH
#undef PIXORIA_KERNEL_GFNI
}  // namespace avx2

namespace avx2gfni {
#define PIXORIA_KERNEL_TARGET __attribute__((target("avx2,gfni")))
#define PIXORIA_KERNEL_WIDTH 256
#define PIXORIA_KERNEL_GFNI true
#include "formats/TileKernel.inc"
#undef PIXORIA_KERNEL_TARGET
#undef PIXORIA_KERNEL_WIDTH
#undef PIXORIA_KERNEL_GFNI
}  // namespace avx2gfni

int DecodeSsse3(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    return ssse3::Decode(layout, in, tiles, pixels, stride);
}
int EncodeSsse3(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out)
{
    return ssse3::Encode(layout, pixels, stride, tiles, out);
}
int DecodeAvx2(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    return avx2::Decode(layout, in, tiles, pixels, stride);
}
int EncodeAvx2(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out)
{
    return avx2::Encode(layout, pixels, stride, tiles, out);
}
int DecodeAvx2Gfni(TileLayout layout, const std::uint8_t* in, int tiles, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    return avx2gfni::Decode(layout, in, tiles, pixels, stride);
}
int EncodeAvx2Gfni(TileLayout layout, const std::uint8_t* pixels, std::ptrdiff_t stride, int tiles, std::uint8_t* out)
{
    return avx2gfni::Encode(layout, pixels, stride, tiles, out);
}

#else

int DecodeSsse3(TileLayout, const std::uint8_t*, int, std::uint8_t*, std::ptrdiff_t) { return 0; }
int EncodeSsse3(TileLayout, const std::uint8_t*, std::ptrdiff_t, int, std::uint8_t*) { return 0; }
int DecodeAvx2(TileLayout, const std::uint8_t*, int, std::uint8_t*, std::ptrdiff_t) { return 0; }
int EncodeAvx2(TileLayout, const std::uint8_t*, std::ptrdiff_t, int, std::uint8_t*) { return 0; }
int DecodeAvx2Gfni(TileLayout, const std::uint8_t*, int, std::uint8_t*, std::ptrdiff_t) { return 0; }
int EncodeAvx2Gfni(TileLayout, const std::uint8_t*, std::ptrdiff_t, int, std::uint8_t*) { return 0; }

#endif

}  // namespace formats::kernels
