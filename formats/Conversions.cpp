/*
 * Turns bank and palette bytes into indexed PNGs and back, wholly in memory. Towards PNG, a blank
 * image gets its palette and optional transparency first, then the bank codec writes pixels
 * straight into it at the place of each bank. From PNG, the image is read at a fixed size, its
 * indices are checked against its palette, and only then are the palette and the banks encoded.
 * Input that does not fit is refused by throwing, so a caller gets either a whole result or none.
 */
#include "formats/Conversions.h"

#include "formats/IndexedPng.h"
#include "formats/InputError.h"
#include "formats/PaletteFormats.h"

#include <algorithm>

namespace formats {

namespace {

IndexedImage WithPalette(int width, int height, const GcbImage& palette, std::optional<int> transparent)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    // Zero-filled because SheetToPng decodes only the banks it is given; the other places keep
    // this index.
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // The palette must have its full size before the fixed-size span below is laid over its
    // storage.
    image.palette.resize(kGcbColours);
    DecodeGcbColours(palette, std::span<std::uint32_t, kGcbColours>(image.palette.data(), kGcbColours));
    // tRNS lists the entries up to the transparent one; those before it stay opaque.
    if (transparent) {
        // Entry 3 gives the list 255, 255, 255, 0. With no transparent entry the list stays empty.
        image.alpha.assign(static_cast<std::size_t>(*transparent) + 1, 255);
        image.alpha.back() = 0;
    }
    return image;
}

// Where bank b of the editor's layout starts in the sheet's pixels.
std::size_t BankOffset(std::size_t b)
{
    const SheetPlace place = SheetPlaceOf(static_cast<int>(b));
    // Bank 5 is second in the lower row, at x 128 and y 128, so it starts at 128 * 512 + 128 =
    // 65664.
    return static_cast<std::size_t>(place.y) * kSheetWidth + static_cast<std::size_t>(place.x);
}

// The entries of the given opacity: 0 fully transparent, 1 partly.
std::vector<int> Entries(const IndexedImage& image, bool partly)
{
    std::vector<int> entries;
    // Entries past the end of the alpha list count as opaque and are not reported. For alphas 0,
    // 128, 255 the call with `partly` false gives entry 0, and with true entry 1.
    for (std::size_t i = 0; i < image.alpha.size(); ++i)
        if (image.alpha[i] != 255 && (image.alpha[i] != 0) == partly) entries.push_back(static_cast<int>(i));
    return entries;
}

}  // namespace

// The PNG's palette as a GCB image; entries it lacks are black. Checked here
// so the places are named only for a message.
GcbImage PngPaletteAsGcb(const IndexedImage& image, bool round)
{
    if (!round) {
        // Only the first misfit is looked for; it goes on as a palette of one colour with its PLTE
        // index as the place, so the message can name it.
        const auto misfit = std::find_if_not(image.palette.begin(), image.palette.end(), FitsFifteenBits);
        if (misfit != image.palette.end())
            RequireFifteenBits(Palette{{*misfit}, {"PLTE entry " + std::to_string(misfit - image.palette.begin())}, {}, {}});
    }
    const std::vector<std::uint8_t> gcb = WritePalette(Palette{image.palette, {}, {}, {}}, PaletteFormat::Gcb, round, {});
    // The array starts uninitialised, so the copy relies on WritePalette giving exactly the 512
    // bytes of a GCB image.
    GcbImage out;
    std::copy(gcb.begin(), gcb.end(), out.begin());
    return out;
}

CbbImage CbbFromFile(std::span<const std::uint8_t> file)
{
    // The array has a fixed size: a longer file would be copied past its end and a shorter one
    // would leave bytes unset.
    if (file.size() != kCbbFileBytes)
        throw InputError("size", Counted(file.size(), "byte", "bytes") + "; a CBB file holds exactly 16384 bytes");
    CbbImage image;
    std::copy(file.begin(), file.end(), image.begin());
    return image;
}

GcbImage GcbFromFile(std::span<const std::uint8_t> file)
{
    if (file.size() != kGcbFileBytes)
        throw InputError("size", Counted(file.size(), "byte", "bytes") + "; a GCB file holds exactly 512 bytes");
    GcbImage image;
    std::copy(file.begin(), file.end(), image.begin());
    return image;
}

std::vector<std::uint8_t> BankToPng(const CbbImage& bank, const GcbImage& palette, std::optional<int> transparent)
{
    IndexedImage image = WithPalette(kCbbSide, kCbbSide, palette, transparent);
    DecodeCbbPixels(bank, image.pixels.data(), kCbbSide);
    return WriteIndexedPng(image);
}

std::vector<std::uint8_t> SheetToPng(std::span<const CbbImage> banks, const GcbImage& palette,
                                     std::optional<int> transparent)
{
    IndexedImage image = WithPalette(kSheetWidth, kSheetHeight, palette, transparent);
    // Banks beyond the eighth are ignored. The stride is the sheet's width, so each row of a bank
    // steps over its neighbours in the sheet.
    for (std::size_t b = 0; b < banks.size() && b < kMaxSheetBanks; ++b)
        DecodeCbbPixels(banks[b], image.pixels.data() + BankOffset(b), kSheetWidth);
    return WriteIndexedPng(image);
}

BankAndPalette PngToBank(std::span<const std::uint8_t> png, bool round)
{
    const IndexedImage image = ReadIndexedPng(png, kCbbSide, kCbbSide);
    // Done before encoding, since a bank keeps bare indices and could no longer tell which ones
    // the PNG's palette lacked.
    RequireIndicesInPalette(image, 0, 0, kCbbSide, kCbbSide);
    BankAndPalette out{};
    out.palette = PngPaletteAsGcb(image, round);
    out.transparent = Entries(image, false);
    out.partly = Entries(image, true);
    EncodeCbbPixels(image.pixels.data(), kCbbSide, out.bank);
    return out;
}

SheetBanks PngToSheet(std::span<const std::uint8_t> png, std::size_t count, bool round)
{
    const IndexedImage image = ReadIndexedPng(png, kSheetWidth, kSheetHeight);
    // Every requested place is checked before any output is built. A bad index in a bank beyond
    // `count` does not matter.
    for (std::size_t b = 0; b < count && b < kMaxSheetBanks; ++b) {
        const SheetPlace place = SheetPlaceOf(static_cast<int>(b));
        RequireIndicesInPalette(image, place.x, place.y, kCbbSide, kCbbSide);
    }
    SheetBanks out;
    out.palette = PngPaletteAsGcb(image, round);
    out.transparent = Entries(image, false);
    out.partly = Entries(image, true);
    // The count is capped at eight, and a count of 0 gives no banks but still the palette.
    out.banks.resize(std::min<std::size_t>(count, kMaxSheetBanks));
    for (std::size_t b = 0; b < out.banks.size(); ++b)
        EncodeCbbPixels(image.pixels.data() + BankOffset(b), kSheetWidth, out.banks[b]);
    return out;
}

}  // namespace formats
