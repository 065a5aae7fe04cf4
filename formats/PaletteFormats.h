#pragma once
// Palettes in the formats of other paint programs: JASC-PAL (Paint Shop Pro),
// GIMP .gpl, Adobe .act, Microsoft RIFF .pal, Paint.NET .txt, hex .hex (one
// RRGGBB a line), hex-rgba (one RRGGBBAA a line, CSS's order), raw
// little-endian 15-bit words, and GCB.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

enum class PaletteFormat { Gcb, Jasc, Gimp, Act, RawWords, Riff, Hex, PaintNet, HexRgba };

// Whether the format is text (JASC-PAL, GIMP, hex, hex-rgba, Paint.NET).
bool IsTextPaletteFormat(PaletteFormat format);

struct Palette;

// How much of the colours' opacity a format keeps.
enum class KeptAlpha { None, FirstTransparent, Every };

// Every fact of one palette format, a row of PaletteFormatTable(): the
// converter's help, names, extension checks and messages, and the order in
// which content is told, all come from the rows. A new format is one row
// and its reader and writer.
struct PaletteFormatInfo {
    PaletteFormat format;
    const char* name;            // as --format and --from name it
    const char* otherName;       // another name they take, or ""
    const char* extension;       // the extension its files carry
    bool byExtension;            // the format its extension stands for
    const char* extensionHolds;  // for byExtension: what a file of the extension holds
    const char* shown;           // as messages name it: "JASC-PAL"
    const char* what;            // what a file of it holds: "a JASC-PAL palette"
    bool plural;                 // `what` takes a plural verb ("raw 15-bit words hold")
    bool text;
    std::size_t mostColours;     // 256, or 65535 for formats that list their colours
    bool keepsName;              // the palette's own name goes with it
    KeptAlpha alpha;
    int contentOrder;            // its place when told by content (1 first), 0 when only named
    const char* summary;         // one line for the help
    Palette (*read)(std::span<const std::uint8_t> file);
    void (*write)(const Palette& palette, bool round, std::string_view name, std::vector<std::uint8_t>& out);
};

std::span<const PaletteFormatInfo> PaletteFormatTable();
const PaletteFormatInfo& FormatInfo(PaletteFormat format);

struct Palette {
    std::vector<std::uint32_t> colours;  // at least one, 0x00BBGGRR
    std::vector<std::string> places;     // where each colour stands in its file, for messages
    std::string name;                    // the palette's own name, where its format has one
    std::vector<std::uint8_t> alpha;     // the opacity of each colour; empty when all are opaque
};

// GCB, ACT and raw words hold at most this many colours.
constexpr std::size_t kMaxPaletteColours = 256;
// The other formats hold as many as RIFF's 16-bit count allows.
constexpr std::size_t kMaxListedColours = 65535;
// Palette files are small; a text palette of 256 named colours is a few KiB.
constexpr std::size_t kPaletteInputLimit = 1u << 20;

// The format of a palette file from its content and, where the content fits
// more than one format, from the extension of `name` (may be empty). Each
// format that reads the whole file fits, with these rules: text (in any
// encoding DecodeText takes) is never GCB or ACT unless the name says so; a
// name that says a text format (.hex, .txt, .gpl, or .pal holding text) is
// read as text only, and refused with its reader's reason when it is not;
// raw 15-bit words have no structure to be told by, so only the .raw name
// makes a file raw words; lines of eight hex digits are Paint.NET's AARRGGBB
// only in a Paint.NET file (its ';' comments, or the .txt name), and
// otherwise as hex (see ReadPalette). Throws InputError naming what is wrong
// when none fits: the reader's own reason for a file with a header or a
// known extension.
PaletteFormat DetectPaletteFormat(std::span<const std::uint8_t> file, std::string_view name = {});

// Reads the file as `format`, checking that it is one; text formats read
// text in any encoding DecodeText takes. A hex file whose lines have eight
// digits is read in the order its alpha bytes show (the same in every line
// in one order and not in the other), and otherwise refused, naming both
// orders and --from paintnet / --from hex-rgba. Throws InputError naming the
// place in the file and the reason.
Palette ReadPalette(std::span<const std::uint8_t> file, PaletteFormat format);

// The file image of the palette. Formats of 15-bit colours (GCB, raw words)
// need every colour to fit 15 bits exactly, else InputError names the colour;
// with `round` each channel becomes the nearest (RoundToGcbWord). GCB, ACT and
// raw words refuse more than 256 colours. GCB always holds 256 colours:
// missing ones are written black. The palette's own name is written where
// the format has one, else `name`. Transparency is kept by Paint.NET files
// (every alpha) and ACT (the first fully transparent colour); see
// TransparencyDropped.
std::vector<std::uint8_t> WritePalette(const Palette& palette, PaletteFormat format, bool round,
                                       std::string_view name);

// The colours whose opacity a file of `format` does not keep: fully
// transparent ones and partly transparent ones.
struct DroppedTransparency {
    std::vector<int> transparent;
    std::vector<int> partly;
    bool empty() const { return transparent.empty() && partly.empty(); }
};
DroppedTransparency TransparencyDropped(const Palette& palette, PaletteFormat format);

// Throws InputError naming the first colour that 15 bits cannot hold exactly.
void RequireFifteenBits(const Palette& palette);

// The word whose colour is nearest: each channel becomes the five-bit value
// whose eight-bit form (c * 33 / 4) is closest to it, the lower one on a tie.
// Unlike the editor's save, which keeps the top five bits, this never moves
// a channel by more than half a step (a channel of 7 becomes 8, not 0).
std::uint16_t RoundToGcbWord(std::uint32_t colour);

// "gcb", "jasc" or "pal", "gpl" or "gimp", "act", "raw", "riff", "hex",
// "hex-rgba", "paintnet" or "txt", in any case.
std::optional<PaletteFormat> PaletteFormatFromName(std::string_view name);
// The format a file name's extension (any case) says by default: .gcb, .pal
// (JASC-PAL), .gpl, .act, .raw, .hex, .txt (Paint.NET).
std::optional<PaletteFormat> PaletteFormatFromExtension(std::string_view path);
const char* PaletteFormatName(PaletteFormat format);

}  // namespace formats
