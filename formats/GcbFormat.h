#pragma once
// GCB palette files: 256 little-endian 15-bit words, red in bits 0-4, green in
// 5-9, blue in 10-14; bit 15 is ignored on reading and written as 0. Colours
// in memory are 0x00BBGGRR with eight bits a channel.

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t kGcbFileBytes = 512;
constexpr std::size_t kGcbColours = 256;

// Five bits to eight with the top bits repeated below, so 31 becomes 255.
constexpr std::uint32_t Expand5To8(std::uint32_t c5)
{
    return (c5 * 33) / 4;
}

// One word to its colour; bit 15 plays no part.
constexpr std::uint32_t GcbWordToColour(std::uint16_t word)
{
    return Expand5To8(word & 31u) | Expand5To8((word >> 5) & 31u) << 8 | Expand5To8((word >> 10) & 31u) << 16;
}

// One colour to its word: each channel keeps its top five bits.
constexpr std::uint16_t ColourToGcbWord(std::uint32_t colour)
{
    return static_cast<std::uint16_t>(((colour & 0xFFu) / 8) | (((colour >> 8) & 0xFFu) / 8) << 5 |
                                      (((colour >> 16) & 0xFFu) / 8) << 10);
}

// True when the colour comes back unchanged through a word: each channel is
// one of the 32 values that five bits expand to.
constexpr bool FitsFifteenBits(std::uint32_t colour)
{
    return GcbWordToColour(ColourToGcbWord(colour)) == (colour & 0xFFFFFFu);
}

void DecodeGcbColours(std::span<const std::uint8_t, kGcbFileBytes> words, std::span<std::uint32_t, kGcbColours> colours);
void EncodeGcbColours(std::span<const std::uint32_t, kGcbColours> colours, std::span<std::uint8_t, kGcbFileBytes> words);
