#include "formats/CbbFormat.h"

#include "formats/TileLayouts.h"

// A CBB file is the cbb tile layout of a whole bank: one codec serves both,
// on the codec path the processor runs (TileLayouts.h).

void DecodeCbbPixels(std::span<const std::uint8_t, kCbbFileBytes> bytes, std::uint8_t* pixels, std::ptrdiff_t stride)
{
    formats::DecodeTiles(formats::TileLayout::Cbb, bytes, formats::kBankTiles, pixels, stride);
}

void EncodeCbbPixels(const std::uint8_t* pixels, std::ptrdiff_t stride, std::span<std::uint8_t, kCbbFileBytes> bytes)
{
    formats::EncodeTiles(formats::TileLayout::Cbb, pixels, stride, formats::kBankTiles, bytes);
}

void DecodeCbbPixelsPortable(std::span<const std::uint8_t, kCbbFileBytes> bytes, std::uint8_t* pixels,
                             std::ptrdiff_t stride)
{
    formats::DecodeTilesPortable(formats::TileLayout::Cbb, bytes, formats::kBankTiles, pixels, stride);
}

void EncodeCbbPixelsPortable(const std::uint8_t* pixels, std::ptrdiff_t stride,
                             std::span<std::uint8_t, kCbbFileBytes> bytes)
{
    formats::EncodeTilesPortable(formats::TileLayout::Cbb, pixels, stride, formats::kBankTiles, bytes);
}
