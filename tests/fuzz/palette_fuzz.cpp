// The palette readers: content detection, JASC-PAL, GIMP, ACT, RIFF, GCB and
// raw words. Whatever a reader accepts must write to every format, and each
// written file must be told by detection and read back to the same colours.

#include "FuzzCheck.h"
#include "GcbFormat.h"
#include "InputError.h"
#include "PaletteFormats.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

using namespace formats;

namespace {

// Colours of a headerless binary palette that spell a header at its start
// make it read as that header's format: the one place where detection must
// choose. Such files are left out of the read-back check.
bool StartsWithAHeader(const std::vector<std::uint8_t>& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.starts_with("RIFF") || text.starts_with("JASC-PAL") || text.starts_with("GIMP Palette") ||
           text.starts_with("\xEF\xBB\xBF");
}

std::vector<std::uint32_t> ReadBack(const std::vector<std::uint8_t>& written)
{
    return ReadPalette(written, DetectPaletteFormat(written)).colours;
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
        palette = ReadPalette(file, DetectPaletteFormat(file));
    } catch (const InputError&) {
        return 0;
    }
    FUZZ_CHECK(!palette->colours.empty() && palette->colours.size() <= kMaxPaletteColours);
    FUZZ_CHECK(palette->places.size() == palette->colours.size());
    for (const std::uint32_t c : palette->colours) FUZZ_CHECK(c <= 0xFFFFFF);

    // The 8-bit formats hold every colour and the count, read as named and as detected.
    for (const PaletteFormat format : {PaletteFormat::Jasc, PaletteFormat::Gimp, PaletteFormat::Riff, PaletteFormat::Act}) {
        const std::vector<std::uint8_t> written = WritePalette(*palette, format, false, "fuzz");
        FUZZ_CHECK(ReadPalette(written, format).colours == palette->colours);
        if (format != PaletteFormat::Act || !StartsWithAHeader(written)) FUZZ_CHECK(ReadBack(written) == palette->colours);
    }
    // The 15-bit formats hold each colour with its channels rounded to the nearest.
    const std::vector<std::uint8_t> gcb = WritePalette(*palette, PaletteFormat::Gcb, true, {});
    const std::vector<std::uint8_t> raw = WritePalette(*palette, PaletteFormat::RawWords, true, {});
    FUZZ_CHECK(gcb.size() == kGcbFileBytes && raw.size() == 2 * palette->colours.size());
    const Palette fromRaw = ReadPalette(raw, PaletteFormat::RawWords);
    for (std::size_t i = 0; i < palette->colours.size(); ++i) {
        const auto word = static_cast<std::uint16_t>(raw[2 * i] | raw[2 * i + 1] << 8);
        FUZZ_CHECK(word < 0x8000 && IsNearest(palette->colours[i], word));
        FUZZ_CHECK(fromRaw.colours[i] == GcbWordToColour(word));
        FUZZ_CHECK(gcb[2 * i] == raw[2 * i] && gcb[2 * i + 1] == raw[2 * i + 1]);
    }
    if (!StartsWithAHeader(raw)) FUZZ_CHECK(ReadBack(raw) == fromRaw.colours);
    if (!StartsWithAHeader(gcb)) FUZZ_CHECK(ReadBack(gcb) == ReadPalette(gcb, PaletteFormat::Gcb).colours);
    return 0;
}
