/*
 * Converts a whole palette between file bytes and colours in memory, with lengths fixed by the
 * span types.
 */
#include "formats/GcbFormat.h"

void DecodeGcbColours(std::span<const std::uint8_t, kGcbFileBytes> words, std::span<std::uint32_t, kGcbColours> colours)
{
    for (std::size_t i = 0; i < kGcbColours; ++i)
        colours[i] = GcbWordToColour(static_cast<std::uint16_t>(words[2 * i] | words[2 * i + 1] << 8));
}

void EncodeGcbColours(std::span<const std::uint32_t, kGcbColours> colours, std::span<std::uint8_t, kGcbFileBytes> words)
{
    for (std::size_t i = 0; i < kGcbColours; ++i) {
        const std::uint16_t w = ColourToGcbWord(colours[i]);
        // Low byte first: pure blue 0x00FF0000 becomes the word 0x7C00, stored as 00 7C.
        words[2 * i] = static_cast<std::uint8_t>(w);
        words[2 * i + 1] = static_cast<std::uint8_t>(w >> 8);
    }
}
