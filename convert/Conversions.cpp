/*
 * Converts between CBB and GCB bytes and indexed PNG, wholly in memory. Going out, an image is
 * made with its palette filled in, tile pixels are decoded into it and the result is encoded as
 * PNG; coming back, the PNG is read at a fixed size and its palette and pixels are encoded apart.
 * Errors thrown here give a place and a reason but no file name, which only the caller knows.
 */
#include "Conversions.h"

#include "IndexedPng.h"
#include "InputError.h"
#include "PaletteFormats.h"

#include <algorithm>

namespace convert {

namespace {

IndexedImage WithPalette(int width, int height, const GcbImage& palette)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    // The zero fill is what shows wherever SheetToPng has no bank to draw.
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    image.palette.resize(kGcbColours);
    // The fixed-size span does not check its length, so the resize above must come first.
    DecodeGcbColours(palette, std::span<std::uint32_t, kGcbColours>(image.palette.data(), kGcbColours));
    return image;
}

}  // namespace

CbbImage CbbFromFile(std::span<const std::uint8_t> file)
{
    if (file.size() != kCbbFileBytes)
        throw InputError("size", std::to_string(file.size()) + " bytes; a CBB file holds exactly 16384 bytes");
    CbbImage image;
    std::copy(file.begin(), file.end(), image.begin());
    return image;
}

GcbImage GcbFromFile(std::span<const std::uint8_t> file)
{
    if (file.size() != kGcbFileBytes)
        throw InputError("size", std::to_string(file.size()) + " bytes; a GCB file holds exactly 512 bytes");
    GcbImage image;
    std::copy(file.begin(), file.end(), image.begin());
    return image;
}

std::vector<std::uint8_t> BankToPng(const CbbImage& bank, const GcbImage& palette)
{
    IndexedImage image = WithPalette(kCbbSide, kCbbSide, palette);
    DecodeCbbPixels(bank, image.pixels.data(), kCbbSide);
    return WriteIndexedPng(image);
}

std::vector<std::uint8_t> SheetToPng(std::span<const CbbImage> banks, const GcbImage& palette)
{
    IndexedImage image = WithPalette(kSheetWidth, kSheetHeight, palette);
    for (std::size_t b = 0; b < banks.size() && b < kMaxSheetBanks; ++b) {
        const std::size_t x0 = (b % 4) * kCbbSide;
        const std::size_t y0 = (b / 4) * kCbbSide;
        // Bank 5 gives x0 = 128 and y0 = 128, so decoding starts at pixel 128 * 512 + 128 = 65664
        // and steps a full sheet width per row.
        DecodeCbbPixels(banks[b], image.pixels.data() + y0 * kSheetWidth + x0, kSheetWidth);
    }
    return WriteIndexedPng(image);
}

BankAndPalette PngToBank(std::span<const std::uint8_t> png, bool round)
{
    const IndexedImage image = ReadIndexedPng(png, kCbbSide, kCbbSide);
    // Checked here so the places are named only for a message.
    if (!round) {
        const auto misfit = std::find_if_not(image.palette.begin(), image.palette.end(), FitsFifteenBits);
        if (misfit != image.palette.end())
            RequireFifteenBits(Palette{{*misfit}, {"PLTE entry " + std::to_string(misfit - image.palette.begin())}});
    }
    // By now each colour fits 15 bits or the caller has asked for rounding.
    const std::vector<std::uint8_t> gcb = WritePalette(Palette{image.palette, {}}, PaletteFormat::Gcb, true, {});

    BankAndPalette out{};
    EncodeCbbPixels(image.pixels.data(), kCbbSide, out.bank);
    std::copy(gcb.begin(), gcb.end(), out.palette.begin());
    return out;
}

}  // namespace convert
