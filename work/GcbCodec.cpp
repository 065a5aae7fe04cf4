/*
 * Gives the codec a fixed-size view of the first kGcbColours entries of ColorTable, so both
 * directions work on the live table.
 */
#include "work/GcbCodec.h"

#include "work/PictureCanvas.h"

void DecodeGcbPalette(std::span<const std::uint8_t, kGcbFileBytes> words)
{
    DecodeGcbColours(words, std::span<std::uint32_t, kGcbColours>(ColorTable.data(), kGcbColours));
}

void EncodeGcbPalette(std::span<std::uint8_t, kGcbFileBytes> words)
{
    EncodeGcbColours(std::span<const std::uint32_t, kGcbColours>(ColorTable.data(), kGcbColours), words);
}
