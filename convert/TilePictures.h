#pragma once
// A bank's pixels as the 128x128 indexed PNG of extract --png and insert
// --png, a picture of any size as map-to-png draws one, and the grey ramp
// that shows a layout's values when no palette is given. No Qt.

#include "formats/BankSheet.h"
#include "formats/PaletteFormats.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace convert {

using formats::kBankSide;
using BankPixels = std::array<std::uint8_t, kBankSide * kBankSide>;

// 2^bits greys from black to white, evenly spaced (1 bit: black, white;
// 2 bits: 0, 85, 170, 255), as 0x00BBGGRR.
std::vector<std::uint32_t> GreyRamp(int bits);

// The colours of a PNG for pixels of `bits` bits from a palette file's:
// its first 256 (an 8-bit index reaches no further), with black for the
// values 0..2^bits-1 it lacks, and its opacities where it has them.
formats::Palette PngColours(const formats::Palette& palette, int bits);

// A 128x128 8-bit indexed PNG of the pixels with those colours, and a tRNS
// chunk when the palette has opacities.
std::vector<std::uint8_t> PixelsToPng(const BankPixels& pixels, const formats::Palette& colours);
// The same for a picture of any size, its pixels row by row from the top.
std::vector<std::uint8_t> PictureToPng(int width, int height, std::vector<std::uint8_t> pixels,
                                       const formats::Palette& colours);

// The indices of a 128x128 indexed PNG of 1, 2, 4 or 8 bits a pixel; its
// palette plays no part. Throws InputError as the PNG reader does.
BankPixels PngToPixels(std::span<const std::uint8_t> png);

}  // namespace convert
