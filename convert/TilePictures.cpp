/*
 * Builds indexed PNGs from tile pixels and reads them back. GreyRamp or PngColours supplies the
 * colours, PixelsToPng passes a bank's square on to PictureToPng, and that gathers pixels, colours
 * and opacities for the PNG writer. PngToPixels goes the other way and keeps only the indices.
 */
#include "convert/TilePictures.h"

#include "formats/IndexedPng.h"

#include <algorithm>
#include <utility>

namespace convert {

std::vector<std::uint32_t> GreyRamp(int bits)
{
    const std::uint32_t levels = 1u << bits;
    std::vector<std::uint32_t> ramp;
    for (std::uint32_t i = 0; i < levels; ++i) {
        // The division rounds down, yet the last level still reaches 255: with 3 bits, i = 1 gives
        // 36 and i = 7 gives 255.
        const std::uint32_t grey = i * 255 / (levels - 1);
        ramp.push_back(grey | grey << 8 | grey << 16);
    }
    return ramp;
}

formats::Palette PngColours(const formats::Palette& palette, int bits)
{
    const std::size_t held = std::min<std::size_t>(palette.colours.size(), 256);
    formats::Palette out;
    out.colours.assign(palette.colours.begin(), palette.colours.begin() + static_cast<std::ptrdiff_t>(held));
    // This only grows the list: 16 colours at 8 bits are padded to 256, while 256 colours at 4
    // bits all stay.
    out.colours.resize(std::max<std::size_t>(held, std::size_t{1} << bits), 0);
    if (!palette.alpha.empty()) {
        out.alpha.assign(palette.alpha.begin(), palette.alpha.begin() + static_cast<std::ptrdiff_t>(held));
        // The padded colours are opaque.
        out.alpha.resize(out.colours.size(), 255);
    }
    return out;
}

std::vector<std::uint8_t> PixelsToPng(const BankPixels& pixels, const formats::Palette& colours)
{
    return PictureToPng(kBankSide, kBankSide, {pixels.begin(), pixels.end()}, colours);
}

std::vector<std::uint8_t> PictureToPng(int width, int height, std::vector<std::uint8_t> pixels,
                                       const formats::Palette& colours)
{
    formats::IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    image.palette = colours.colours;
    // tRNS lists entries up to the last one that is not opaque.
    std::size_t listed = colours.alpha.size();
    while (listed > 0 && colours.alpha[listed - 1] == 255) --listed;
    // Opacities 0, 128, 255, 255 are listed as 0, 128; an all-opaque palette leaves the list
    // empty.
    image.alpha.assign(colours.alpha.begin(), colours.alpha.begin() + static_cast<std::ptrdiff_t>(listed));
    return formats::WriteIndexedPng(image);
}

BankPixels PngToPixels(std::span<const std::uint8_t> png)
{
    const formats::IndexedImage image = formats::ReadIndexedPng(png, kBankSide, kBankSide);
    BankPixels pixels;
    std::copy(image.pixels.begin(), image.pixels.end(), pixels.begin());
    return pixels;
}

}  // namespace convert
