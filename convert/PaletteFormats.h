#pragma once
// Palettes in the formats of other paint programs: JASC-PAL (Paint Shop Pro),
// GIMP .gpl, Adobe .act, raw little-endian 15-bit words, and GCB.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace convert {

enum class PaletteFormat { Gcb, Jasc, Gimp, Act, RawWords };

struct Palette {
    std::vector<std::uint32_t> colours;  // 1..256 colours, 0x00BBGGRR
    std::vector<std::string> places;     // where each colour stands in its file, for messages
};

constexpr std::size_t kMaxPaletteColours = 256;
// Palette files are small; a text palette of 256 named colours is a few KiB.
constexpr std::size_t kPaletteInputLimit = 1u << 20;

// The format of a palette file from its content alone: the header line of the
// text formats, the size of the binary ones. Throws InputError when none fits.
PaletteFormat DetectPaletteFormat(std::span<const std::uint8_t> file);

// Throws InputError naming the place in the file and the reason.
Palette ReadPalette(std::span<const std::uint8_t> file, PaletteFormat format);

// The file image of the palette. Formats of 15-bit colours (GCB, raw words)
// need every colour to fit 15 bits exactly, else InputError names the colour;
// with `round` each channel keeps its top five bits, as the editor's save does
// (GCB goes through the editor's own encoder).
// GCB always holds 256 colours: missing ones are written black. `name` is the
// palette's name where the format has one.
std::vector<std::uint8_t> WritePalette(const Palette& palette, PaletteFormat format, bool round,
                                       std::string_view name);

// Throws InputError naming the first colour that 15 bits cannot hold exactly.
void RequireFifteenBits(const Palette& palette);

// "gcb", "jasc" or "pal", "gpl" or "gimp", "act", "raw".
std::optional<PaletteFormat> PaletteFormatFromName(std::string_view name);
// From the extension of a file name, in any case: .gcb, .pal, .gpl, .act, .raw.
std::optional<PaletteFormat> PaletteFormatFromExtension(std::string_view path);
const char* PaletteFormatName(PaletteFormat format);

}  // namespace convert
