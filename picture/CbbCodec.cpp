#include "CbbCodec.h"

#include "EditorState.h"
#include "PictureCanvas.h"


namespace {

constexpr std::size_t kHighHalf = 8192;
constexpr int kTileRecord = 32;

// Transposes an 8x8 bit matrix held with row i in byte i and column j in bit j
// (Hacker's Delight, transpose8rS64): three rounds of swapping blocks.
std::uint64_t TransposeBits(std::uint64_t x)
{
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// A tile row's eight plane bytes and its eight pixels are the same bit matrix
// seen from two sides: plane k holds bit k of every pixel, pixel c (from the
// left) sits at bit 7 - c. Transposing and reversing the byte order converts.
std::uint64_t PlanesToPixels(std::uint64_t planes)
{
    return __builtin_bswap64(TransposeBits(planes));
}

std::uint64_t PixelsToPlanes(std::uint64_t pixels)
{
    return TransposeBits(__builtin_bswap64(pixels));
}

std::uint64_t LoadLittle64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void StoreLittle64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Offset of plane 0 of row r of tile n; planes 1, 2, 3 follow at +1, +16, +17,
// planes 4..7 at the same places in the high half.
std::size_t RowOffset(int n, int r)
{
    return static_cast<std::size_t>(kTileRecord * n + 2 * r);
}

}  // namespace

void DecodeCbbBank(int x0, int y0, std::span<const std::uint8_t, kCbbFileBytes> bytes)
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
                StoreLittle64(&CanvasPixel(editor.canvas, x0 + 8 * tx, y0 + 8 * ty + r), PlanesToPixels(planes));
            }
        }
    }
}

void EncodeCbbBank(int x0, int y0, std::span<std::uint8_t, kCbbFileBytes> bytes)
{
    std::uint8_t* out = bytes.data();
    for (int ty = 0; ty < 16; ++ty) {
        for (int tx = 0; tx < 16; ++tx) {
            const int n = 16 * ty + tx;
            for (int r = 0; r < 8; ++r) {
                const std::uint64_t planes =
                    PixelsToPlanes(LoadLittle64(&CanvasPixel(editor.canvas, x0 + 8 * tx, y0 + 8 * ty + r)));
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
