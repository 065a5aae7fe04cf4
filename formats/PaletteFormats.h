#pragma once
// Palettes in the formats of other paint programs: JASC-PAL (Paint Shop Pro),
// GIMP .gpl, Adobe .act, Microsoft RIFF .pal, raw little-endian 15-bit words,
// and GCB.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

enum class PaletteFormat { Gcb, Jasc, Gimp, Act, RawWords, Riff };

struct Palette {
    std::vector<std::uint32_t> colours;  // 1..256 colours, 0x00BBGGRR
    std::vector<std::string> places;     // where each colour stands in its file, for messages
};

constexpr std::size_t kMaxPaletteColours = 256;
// Palette files are small; a text palette of 256 named colours is a few KiB.
constexpr std::size_t kPaletteInputLimit = 1u << 20;

// The format of a palette file from its content alone, whatever its byte
// values: the text formats by their first line, RIFF by its header, the other
// binary formats by their size and structure (ACT 768 or 772 bytes, GCB 512,
// raw words an even size below that with bit 15 clear in every word). At the
// sizes of GCB and ACT a text header wins only when the whole file reads as
// that format, as colours may spell one. Throws InputError, listing the
// formats read, when none fits.
PaletteFormat DetectPaletteFormat(std::span<const std::uint8_t> file);

// Reads the file as `format`, checking that it is one. Throws InputError
// naming the place in the file and the reason.
Palette ReadPalette(std::span<const std::uint8_t> file, PaletteFormat format);

// The file image of the palette. Formats of 15-bit colours (GCB, raw words)
// need every colour to fit 15 bits exactly, else InputError names the colour;
// with `round` each channel becomes the nearest (RoundToGcbWord).
// GCB always holds 256 colours: missing ones are written black. `name` is the
// palette's name where the format has one.
std::vector<std::uint8_t> WritePalette(const Palette& palette, PaletteFormat format, bool round,
                                       std::string_view name);

// Throws InputError naming the first colour that 15 bits cannot hold exactly.
void RequireFifteenBits(const Palette& palette);

// The word whose colour is nearest: each channel becomes the five-bit value
// whose eight-bit form (c * 33 / 4) is closest to it, the lower one on a tie.
// Unlike the editor's save, which keeps the top five bits, this never moves
// a channel by more than half a step (a channel of 7 becomes 8, not 0).
std::uint16_t RoundToGcbWord(std::uint32_t colour);

// "gcb", "jasc" or "pal", "gpl" or "gimp", "act", "raw", "riff".
std::optional<PaletteFormat> PaletteFormatFromName(std::string_view name);
// The format a file name's extension (any case) says by default: .gcb, .pal
// (JASC-PAL), .gpl, .act, .raw.
std::optional<PaletteFormat> PaletteFormatFromExtension(std::string_view path);
const char* PaletteFormatName(PaletteFormat format);

}  // namespace formats
