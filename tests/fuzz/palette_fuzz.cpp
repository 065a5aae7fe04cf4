// The palette readers: detection by content and name, JASC-PAL, GIMP, ACT,
// RIFF, Paint.NET, hex, GCB and raw words. Whatever a reader accepts must
// write to every format that holds it, and each written file must be told by
// detection and read back to the same colours.

#include "FuzzCheck.h"
#include "formats/GcbFormat.h"
#include "formats/InputError.h"
#include "formats/PaletteFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

using namespace formats;

namespace {

std::vector<std::uint32_t> ReadBack(const std::vector<std::uint8_t>& written, std::string_view name = {})
{
    return ReadPalette(written, DetectPaletteFormat(written, name)).colours;
}

// The five-bit value of each channel is the nearest by c * 33 / 4, the lower on a tie.
bool IsNearest(std::uint32_t colour, std::uint16_t word)
{
    for (int channel = 0; channel < 3; ++channel) {
        const int value = static_cast<int>((colour >> (8 * channel)) & 0xFF);
        const int c = (word >> (5 * channel)) & 31;
        const int distance = std::abs(static_cast<int>(Expand5To8(static_cast<std::uint32_t>(c))) - value);
        if (c > 0 && std::abs(static_cast<int>(Expand5To8(static_cast<std::uint32_t>(c - 1))) - value) <= distance) return false;
        if (c < 31 && std::abs(static_cast<int>(Expand5To8(static_cast<std::uint32_t>(c + 1))) - value) < distance) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kPaletteInputLimit) return 0;  // the converter never reads more
    const std::span<const std::uint8_t> file(data, size);
    std::optional<Palette> palette;
    try {
        // The name decides between formats the content fits; any will do.
        palette = ReadPalette(file, DetectPaletteFormat(file, size % 3 == 0 ? "in.raw" : size % 3 == 1 ? "in.txt" : ""));
    } catch (const InputError&) {
        return 0;
    }
    const std::size_t count = palette->colours.size();
    FUZZ_CHECK(count > 0 && count <= kMaxListedColours);
    FUZZ_CHECK(palette->places.size() == count);
    FUZZ_CHECK(palette->alpha.empty() || palette->alpha.size() == count);
    for (const std::uint32_t c : palette->colours) FUZZ_CHECK(c <= 0xFFFFFF);

    // The formats of 8-bit colours hold every colour and the count, read as
    // named and as told by content; Paint.NET keeps the alpha and the name.
    for (const PaletteFormat format :
         {PaletteFormat::Jasc, PaletteFormat::Gimp, PaletteFormat::Riff, PaletteFormat::Hex, PaletteFormat::PaintNet}) {
        const std::vector<std::uint8_t> written = WritePalette(*palette, format, false, "fuzz");
        FUZZ_CHECK(ReadPalette(written, format).colours == palette->colours);
        FUZZ_CHECK(ReadBack(written) == palette->colours);
    }
    const std::vector<std::uint8_t> paintNet = WritePalette(*palette, PaletteFormat::PaintNet, false, "fuzz");
    const Palette fromPaintNet = ReadPalette(paintNet, PaletteFormat::PaintNet);
    FUZZ_CHECK(fromPaintNet.alpha == palette->alpha);
    FUZZ_CHECK(TransparencyDropped(*palette, PaletteFormat::PaintNet).empty());

    // GCB, ACT and raw words hold 256 colours at most, and refuse more.
    if (count > kMaxPaletteColours) {
        for (const PaletteFormat format : {PaletteFormat::Gcb, PaletteFormat::Act, PaletteFormat::RawWords}) {
            bool refused = false;
            try {
                WritePalette(*palette, format, true, {});
            } catch (const InputError&) {
                refused = true;
            }
            FUZZ_CHECK(refused);
        }
        return 0;
    }
    const std::vector<std::uint8_t> act = WritePalette(*palette, PaletteFormat::Act, false, {});
    FUZZ_CHECK(ReadBack(act, "x.act") == palette->colours);

    // The 15-bit formats hold each colour with its channels rounded to the nearest.
    const std::vector<std::uint8_t> gcb = WritePalette(*palette, PaletteFormat::Gcb, true, {});
    const std::vector<std::uint8_t> raw = WritePalette(*palette, PaletteFormat::RawWords, true, {});
    FUZZ_CHECK(gcb.size() == kGcbFileBytes && raw.size() == 2 * count);
    const Palette fromRaw = ReadPalette(raw, PaletteFormat::RawWords);
    for (std::size_t i = 0; i < count; ++i) {
        const auto word = static_cast<std::uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
        FUZZ_CHECK(word < 0x8000 && IsNearest(palette->colours[i], word));
        FUZZ_CHECK(fromRaw.colours[i] == GcbWordToColour(word));
        FUZZ_CHECK(gcb[2 * i] == raw[2 * i] && gcb[2 * i + 1] == raw[2 * i + 1]);
    }
    FUZZ_CHECK(ReadBack(raw, "x.raw") == fromRaw.colours);
    FUZZ_CHECK(ReadBack(gcb, "x.gcb") == ReadPalette(gcb, PaletteFormat::Gcb).colours);
    return 0;
}
