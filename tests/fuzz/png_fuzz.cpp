// The PNG front: any bytes as the input of from-png and of unsheet. What it
// accepts must be a whole bank with a palette, and must come back unchanged
// through to-png.

#include "formats/Conversions.h"
#include "FuzzCheck.h"
#include "formats/IndexedPng.h"
#include "formats/InputError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

using namespace formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kPngInputLimit) return 0;  // the converter never reads more
    const std::span<const std::uint8_t> file(data, size);
    // A sheet: only the banks asked for need indices in the palette.
    try {
        const SheetBanks sheet = PngToSheet(file, 1 + size % kMaxSheetBanks, true);
        FUZZ_CHECK(sheet.banks.size() == 1 + size % kMaxSheetBanks);
    } catch (const InputError&) {
    }
    std::optional<IndexedImage> image;
    try {
        image = ReadIndexedPng(file, kCbbSide, kCbbSide);
    } catch (const InputError&) {
        return 0;
    }
    FUZZ_CHECK(image->width == kCbbSide && image->height == kCbbSide);
    FUZZ_CHECK(image->pixels.size() == kCbbFileBytes);
    FUZZ_CHECK(!image->palette.empty() && image->palette.size() <= 256);
    FUZZ_CHECK(image->alpha.size() <= image->palette.size());
    bool indicesInPalette = true;
    for (const std::uint8_t index : image->pixels) indicesInPalette = indicesInPalette && index < image->palette.size();
    try {
        RequireIndicesInPalette(*image, 0, 0, kCbbSide, kCbbSide);
        FUZZ_CHECK(indicesInPalette);
    } catch (const InputError&) {
        FUZZ_CHECK(!indicesInPalette);
        return 0;
    }

    // The same through the whole conversion, with rounding so every palette
    // passes; a transparent entry comes back as the one reported.
    const BankAndPalette converted = PngToBank(file, true);
    const BankAndPalette again = PngToBank(BankToPng(converted.bank, converted.palette, 7), false);
    FUZZ_CHECK(again.bank == converted.bank && again.palette == converted.palette);
    FUZZ_CHECK(again.transparent == std::vector<int>{7});

    // Our own writer's image reads back as it was.
    const IndexedImage back = ReadIndexedPng(WriteIndexedPng(*image), kCbbSide, kCbbSide);
    FUZZ_CHECK(back.pixels == image->pixels && back.palette == image->palette && back.alpha == image->alpha);
    return 0;
}
