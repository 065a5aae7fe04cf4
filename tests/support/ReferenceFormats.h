#pragma once
// The CBB and GCB file formats written out plainly, one pixel bit or one
// channel at a time, apart from the codecs: the expected values of the codec
// and converter tests come from here, so a fault both codec forms share
// cannot hide.
//
// CBB: 16384 bytes, 256 tiles of 8x8 pixels numbered row by row. Bit k of
// pixel (x, y) lies in one plane byte of tile n = 16 * (y / 8) + x / 8 at row
// r = y % 8, at bit 7 - x % 8; planes 0-3 in the first 8192 bytes and 4-7 in
// the rest, each half with a 32-byte record a tile: planes 0 and 1 of row r
// at 2r and 2r + 1, planes 2 and 3 at 16 + 2r and 16 + 2r + 1.
// GCB: 256 little-endian words, red in bits 0-4, green in 5-9, blue in 10-14.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

// The file offset of plane k's byte for bank pixel (x, y).
inline std::size_t CbbPlaneOffset(int x, int y, int k)
{
    const int tile = 16 * (y / 8) + x / 8;
    const int row = y % 8;
    const int half = k < 4 ? 0 : 8192;
    const int plane = k % 4;
    const int inRecord = (plane >= 2 ? 16 : 0) + 2 * row + plane % 2;
    return static_cast<std::size_t>(half + 32 * tile + inRecord);
}

// 128x128 pixels, rows from the top, to the 16384 bytes of a CBB file.
inline std::vector<std::uint8_t> EncodeCbb(const std::vector<std::uint8_t>& pixels)
{
    std::vector<std::uint8_t> bytes(16384, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            for (int k = 0; k < 8; ++k)
                if (pixels[static_cast<std::size_t>(y * 128 + x)] >> k & 1)
                    bytes[CbbPlaneOffset(x, y, k)] |= static_cast<std::uint8_t>(1u << (7 - x % 8));
    return bytes;
}

// The first 16384 bytes of a CBB file to its 128x128 pixels.
inline std::vector<std::uint8_t> DecodeCbb(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> pixels(128 * 128, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            for (int k = 0; k < 8; ++k)
                if (bytes[CbbPlaneOffset(x, y, k)] >> (7 - x % 8) & 1)
                    pixels[static_cast<std::size_t>(y * 128 + x)] |= static_cast<std::uint8_t>(1u << k);
    return pixels;
}

// A five-bit channel widened to eight bits: shifted up by three, with its
// top three bits repeated below (so 31 becomes 255).
inline std::uint32_t Widen(std::uint32_t c5)
{
    return c5 << 3 | c5 >> 2;
}

// One GCB word to a 0x00BBGGRR colour; bit 15 plays no part.
inline std::uint32_t GcbColour(std::uint16_t word)
{
    const std::uint32_t red = word & 31u, green = (word >> 5) & 31u, blue = (word >> 10) & 31u;
    return Widen(red) | Widen(green) << 8 | Widen(blue) << 16;
}

// A 0x00BBGGRR colour to its GCB word: each channel's top five bits.
inline std::uint16_t GcbWord(std::uint32_t colour)
{
    const std::uint32_t red = colour & 0xFF, green = colour >> 8 & 0xFF, blue = colour >> 16 & 0xFF;
    return static_cast<std::uint16_t>(red >> 3 | (green >> 3) << 5 | (blue >> 3) << 10);
}

// Up to 256 colours to the 512 bytes of a GCB file; missing entries are 0.
inline std::vector<std::uint8_t> EncodeGcb(const std::vector<std::uint32_t>& colours)
{
    std::vector<std::uint8_t> bytes(512, 0);
    for (std::size_t i = 0; i < colours.size() && i < 256; ++i) {
        const std::uint16_t word = GcbWord(colours[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(word & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    return bytes;
}

}  // namespace reference
