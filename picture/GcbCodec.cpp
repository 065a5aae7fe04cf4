/*
 * Converts between the 512-byte palette image and ColorTable, whose entries hold eight bits a
 * channel with red in the lowest byte.
 */
#include "GcbCodec.h"

#include "PictureCanvas.h"

namespace {

// Five bits to eight with the top bits repeated below, so 31 becomes 255.
std::uint32_t Expand5(std::uint32_t c5)
{
    // For example 16 gives 528 / 4 = 132, the same as 16 << 3 | 16 >> 2.
    return (c5 * 33) / 4;
}

}  // namespace

void DecodeGcbPalette(std::span<const std::uint8_t, kGcbFileBytes> words)
{
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t w = words[2 * i] | (std::uint32_t{words[2 * i + 1]} << 8);
        ColorTable[i] = Expand5(w & 31) | Expand5((w >> 5) & 31) << 8 | Expand5((w >> 10) & 31) << 16;
    }
}

void EncodeGcbPalette(std::span<std::uint8_t, kGcbFileBytes> words)
{
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t c = ColorTable[i];
        // Dividing by 8 cuts the low three bits without rounding, which undoes Expand5 exactly:
        // 132 becomes 16 again.
        const std::uint32_t w = ((c & 0xFF) / 8) | (((c >> 8) & 0xFF) / 8) << 5 | (((c >> 16) & 0xFF) / 8) << 10;
        words[2 * i] = static_cast<std::uint8_t>(w);
        words[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
    }
}
