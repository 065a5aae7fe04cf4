// The palette readers: content detection, JASC-PAL, GIMP, ACT, GCB and raw
// words. Whatever a reader accepts must write to every format and read back.

#include "FuzzCheck.h"
#include "GcbFormat.h"
#include "InputError.h"
#include "PaletteFormats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

using namespace convert;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kPaletteInputLimit) return 0;  // the converter never reads more
    const std::span<const std::uint8_t> file(data, size);
    std::optional<Palette> palette;
    try {
        palette = ReadPalette(file, DetectPaletteFormat(file));
    } catch (const InputError&) {
        return 0;
    }
    FUZZ_CHECK(!palette->colours.empty() && palette->colours.size() <= kMaxPaletteColours);
    FUZZ_CHECK(palette->places.size() == palette->colours.size());
    for (const std::uint32_t c : palette->colours) FUZZ_CHECK(c <= 0xFFFFFF);

    // The 8-bit formats hold every colour and the count.
    for (const PaletteFormat format : {PaletteFormat::Jasc, PaletteFormat::Gimp, PaletteFormat::Act}) {
        const std::vector<std::uint8_t> written = WritePalette(*palette, format, false, "fuzz");
        FUZZ_CHECK(ReadPalette(written, format).colours == palette->colours);
    }
    // The 15-bit formats hold each colour with its channels' top five bits.
    const std::vector<std::uint8_t> gcb = WritePalette(*palette, PaletteFormat::Gcb, true, {});
    const std::vector<std::uint8_t> raw = WritePalette(*palette, PaletteFormat::RawWords, true, {});
    FUZZ_CHECK(gcb.size() == kGcbFileBytes && raw.size() == 2 * palette->colours.size());
    const Palette fromRaw = ReadPalette(raw, PaletteFormat::RawWords);
    for (std::size_t i = 0; i < palette->colours.size(); ++i) {
        FUZZ_CHECK(fromRaw.colours[i] == GcbWordToColour(ColourToGcbWord(palette->colours[i])));
        FUZZ_CHECK(gcb[2 * i] == raw[2 * i] && gcb[2 * i + 1] == raw[2 * i + 1]);
    }
    return 0;
}
