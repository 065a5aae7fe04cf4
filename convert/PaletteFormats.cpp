/*
 * Turns palette files of five formats into a list of colours and back. Detection goes by the
 * header line of the text formats and then by file size; ReadPalette passes the same bytes to the
 * reader of that format. The readers lean on that result: the text readers skip the first line
 * unread, and the ACT reader indexes its bytes without a size check of its own. Colours travel as
 * 0x00BBGGRR beside a parallel list of places, which RequireFifteenBits uses to say where a colour
 * stands in its file.
 */
#include "PaletteFormats.h"

#include "GcbFormat.h"
#include "InputError.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace convert {

namespace {

// Red sits in the low byte, so the bytes are printed from the lowest up: 0x000080FF becomes
// "#FF8000". The buffer holds exactly the seven characters and the terminating null.
std::string HexColour(std::uint32_t colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu);
    return text;
}

// Each channel must already be in 0..255, since a larger one would spill into the next: Rgb(255,
// 128, 0) is 0x000080FF.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | g << 8 | b << 16;
}

std::string Entry(std::size_t index)
{
    return "colour " + std::to_string(index);
}

std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// The view borrows the bytes of `file`, which must outlive it and every Lines made from it.
std::string_view AsText(std::span<const std::uint8_t> file)
{
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// Bytes from 0x80 up pass, so text in UTF-8 or an 8-bit code page counts as text. A single control
// byte other than tab, line feed or carriage return makes the file binary. An empty file would
// pass too, so the caller must deal with it first.
bool LooksLikeText(std::span<const std::uint8_t> file)
{
    return std::all_of(file.begin(), file.end(), [](std::uint8_t b) {
        return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r' || b >= 0x80;
    }) && std::none_of(file.begin(), file.end(), [](std::uint8_t b) { return b == 0; });
}

// Lines of a text file, with the line ending ("\n" or "\r\n") and trailing
// blanks removed.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    // A final newline yields no extra line, but blank lines inside the text do: "a\n\nb\n" gives
    // "a", "" and "b". At the end `line` and the number stay as they were, so place() then names
    // the last line read.
    bool next(std::string_view& line)
    {
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        // Without a newline `end` is npos, and end + 1 would wrap to 0 and hand out the same text
        // for ever.
        rest_ = end == std::string_view::npos ? std::string_view{} : rest_.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        ++number_;
        return true;
    }
    int number() const { return number_; }
    std::string place() const { return "line " + std::to_string(number_); }

private:
    // What is still unread, as a view into the caller's text.
    std::string_view rest_;
    // 0 until the first next(), so lines count from 1 as text editors show them.
    int number_ = 0;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// A decimal number at the start of `text`, which then moves past it.
std::optional<long> TakeNumber(std::string_view& text)
{
    // " 12 34" gives 12 and leaves " 34". std::from_chars takes a minus sign but no plus, and
    // reports a value too large for long as an error, which ends as nullopt here.
    text = SkipBlanks(text);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number must end at a blank or at the end of the text, so "12,5" is refused rather than
    // read as 12. The end is tested first, because *end may not be read there.
    if (error != std::errc() || (end != text.data() + text.size() && !IsBlank(*end))) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// "R G B" at the start of a line, each 0..255; the rest of the line stays in `line`.
std::uint32_t TakeColour(std::string_view& line, const Lines& lines)
{
    std::uint32_t channels[3];
    // Copied before the loop, because TakeNumber shortens `line` while the message should show all
    // of it.
    const std::string shown(line);
    for (std::uint32_t& channel : channels) {
        const std::optional<long> value = TakeNumber(line);
        if (!value) throw InputError(lines.place(), "expected three numbers 0..255, found \"" + Printable(shown, 40) + "\"");
        // Negative and large numbers parse, so they get a message of their own that names the
        // value.
        if (*value < 0 || *value > 255)
            throw InputError(lines.place(), "value " + std::to_string(*value) + " is not in 0..255");
        channel = static_cast<std::uint32_t>(*value);
    }
    return Rgb(channels[0], channels[1], channels[2]);
}

Palette ReadJasc(std::span<const std::uint8_t> file)
{
    Lines lines(WithoutByteOrderMark(AsText(file)));
    std::string_view line;
    lines.next(line);  // "JASC-PAL", checked by the detection
    if (!lines.next(line) || line != "0100")
        throw InputError(lines.place(), "expected the version 0100 of JASC-PAL");
    if (!lines.next(line)) throw InputError(lines.place(), "expected the number of colours");
    const std::string shownCount(line);
    // The count is parsed from a second view, and only blanks may follow it: "16 x" is refused.
    std::string_view countText = line;
    const std::optional<long> count = TakeNumber(countText);
    if (!count || !SkipBlanks(countText).empty())
        throw InputError(lines.place(), "expected the number of colours, found \"" + Printable(shownCount, 40) + "\"");
    if (*count < 1 || *count > static_cast<long>(kMaxPaletteColours))
        throw InputError(lines.place(), std::to_string(*count) + " colours; a palette holds 1 to 256");

    Palette palette;
    while (palette.colours.size() < static_cast<std::size_t>(*count)) {
        // A failed next() does not advance the number, so the message points at the last line
        // there is.
        if (!lines.next(line))
            throw InputError(lines.place(), "the file ends after " + std::to_string(palette.colours.size()) + " of " +
                                                std::to_string(*count) + " colours");
        // Moves `line` past the third number: "255 0 0 128" leaves " 128" for the alpha check.
        const std::uint32_t colour = TakeColour(line, lines);
        // Some programs add a fourth number, the alpha; it has no place here.
        if (std::string_view alpha = line; !SkipBlanks(alpha).empty()) {
            const std::optional<long> value = TakeNumber(alpha);
            if (!value || *value < 0 || *value > 255 || !SkipBlanks(alpha).empty())
                throw InputError(lines.place(), "unexpected text after the colour");
        }
        // The place goes in before the colour, while the size of `colours` is still this colour's
        // index.
        palette.places.push_back(lines.place() + " (" + Entry(palette.colours.size()) + ")");
        palette.colours.push_back(colour);
    }
    while (lines.next(line)) {
        if (!line.empty())
            throw InputError(lines.place(), "more colours than the " + std::to_string(*count) + " on line 3");
    }
    return palette;
}

// No count is declared, so colours are read to the end of the file. Blank lines and lines starting
// with '#' are skipped wherever they stand.
Palette ReadGimp(std::span<const std::uint8_t> file)
{
    Lines lines(WithoutByteOrderMark(AsText(file)));
    std::string_view line;
    lines.next(line);  // "GIMP Palette", checked by the detection
    Palette palette;
    while (lines.next(line)) {
        const std::string_view content = SkipBlanks(line);
        if (content.empty() || content.front() == '#') continue;
        // These lines belong to the header: after the first colour they are read as colours and
        // refused.
        if (palette.colours.empty() && (content.starts_with("Name:") || content.starts_with("Columns:"))) continue;
        // Tested before adding, so 256 colours pass and the line of a 257th is refused.
        if (palette.colours.size() == kMaxPaletteColours)
            throw InputError(lines.place(), "more than 256 colours");
        std::string_view rest = content;
        const std::uint32_t colour = TakeColour(rest, lines);  // the rest is the colour's name
        palette.places.push_back(lines.place() + " (" + Entry(palette.colours.size()) + ")");
        palette.colours.push_back(colour);
    }
    if (palette.colours.empty()) throw InputError(lines.place(), "no colours");
    return palette;
}

// Needs at least 768 bytes, which detection grants by giving ACT only to files of 768 or 772.
Palette ReadAct(std::span<const std::uint8_t> file)
{
    std::size_t count = 256;
    // The 772-byte form ends with the number of colours used and the index of
    // the transparent one (ignored), both big-endian.
    if (file.size() == 772) {
        // Bytes 00 10 mean 16 colours, and 01 00 mean 256. The table before them keeps its full
        // 768 bytes, of which only the first `count` triples are read.
        count = std::size_t{file[768]} << 8 | file[769];
        if (count < 1 || count > 256)
            throw InputError("bytes 768-769", std::to_string(count) + " colours; a palette holds 1 to 256");
    }
    Palette palette;
    for (std::size_t i = 0; i < count; ++i) {
        palette.colours.push_back(Rgb(file[3 * i], file[3 * i + 1], file[3 * i + 2]));
        palette.places.push_back("bytes " + std::to_string(3 * i) + "-" + std::to_string(3 * i + 2) + " (" + Entry(i) + ")");
    }
    return palette;
}

// GCB and raw words alike: little-endian words, bit 15 ignored.
Palette ReadWords(std::span<const std::uint8_t> file)
{
    Palette palette;
    // The condition asks for both bytes of a word, so an odd last byte would be dropped. The limit
    // of 256 colours comes from the sizes that detection accepts, not from this loop.
    for (std::size_t i = 0; 2 * i + 1 < file.size(); ++i) {
        // The low byte comes first: bytes 1F 7C make the word 0x7C1F.
        palette.colours.push_back(GcbWordToColour(static_cast<std::uint16_t>(file[2 * i] | file[2 * i + 1] << 8)));
        palette.places.push_back("bytes " + std::to_string(2 * i) + "-" + std::to_string(2 * i + 1) + " (" + Entry(i) + ")");
    }
    return palette;
}

void Append(std::vector<std::uint8_t>& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// `format` must hold exactly three %u conversions, for red, green and blue in that order.
std::string ColourLine(std::uint32_t c, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return text;
}

}  // namespace

// The order of the tests matters: headers come before sizes, so a text palette that happens to
// have 768 bytes is not taken for ACT.
PaletteFormat DetectPaletteFormat(std::span<const std::uint8_t> file)
{
    const std::string_view text = WithoutByteOrderMark(AsText(file));
    // The header is the whole first line, trailing blanks allowed.
    const auto header = [&](std::string_view name) {
        if (!text.starts_with(name)) return false;
        const std::string_view rest = SkipBlanks(text.substr(name.size()));
        return rest.empty() || rest.front() == '\r' || rest.front() == '\n';
    };
    if (header("JASC-PAL")) return PaletteFormat::Jasc;
    if (header("GIMP Palette")) return PaletteFormat::Gimp;
    // Must precede LooksLikeText, which would call an empty file text.
    if (file.empty()) throw InputError("byte 0", "empty file");
    // Binary palettes start with black or a dark colour, that is with bytes
    // that text never has; a text file of another kind is told as such.
    if (LooksLikeText(file))
        throw InputError("line 1", "a text file, but neither \"JASC-PAL\" nor \"GIMP Palette\" heads it");
    if (file.size() == 768 || file.size() == 772) return PaletteFormat::Act;
    if (file.size() == kGcbFileBytes) return PaletteFormat::Gcb;
    if (file.size() % 2 == 0 && file.size() < kGcbFileBytes) return PaletteFormat::RawWords;
    throw InputError("size", std::to_string(file.size()) +
                                 " bytes, a size no binary palette has (GCB 512, ACT 768 or 772, raw words up to 512 and even)");
}

Palette ReadPalette(std::span<const std::uint8_t> file, PaletteFormat format)
{
    switch (format) {
    case PaletteFormat::Jasc: return ReadJasc(file);
    case PaletteFormat::Gimp: return ReadGimp(file);
    case PaletteFormat::Act: return ReadAct(file);
    case PaletteFormat::Gcb:
    case PaletteFormat::RawWords: return ReadWords(file);
    }
    // Reached only with a value outside the enum.
    return {};
}

void RequireFifteenBits(const Palette& palette)
{
    for (std::size_t i = 0; i < palette.colours.size(); ++i) {
        const std::uint32_t colour = palette.colours[i];
        // With integer division the allowed channel values run 0, 8, 16, 24, 33 up to 255, so 8
        // passes and 9 does not. A palette that was not read from a file may have no places; its
        // colours are then named by index.
        if (!FitsFifteenBits(colour))
            throw InputError(i < palette.places.size() ? palette.places[i] : Entry(i),
                             "colour " + HexColour(colour) +
                                 " has no exact 15-bit form (each channel must be c * 33 / 4 for c in 0..31); "
                                 "--round keeps the top five bits");
    }
}

std::vector<std::uint8_t> WritePalette(const Palette& palette, PaletteFormat format, bool round,
                                       std::string_view name)
{
    std::vector<std::uint8_t> out;
    switch (format) {
    case PaletteFormat::Gcb: {
        if (!round) RequireFifteenBits(palette);
        // The array starts as zeros, which makes the colours that the palette lacks black; the
        // copy stops at kGcbColours.
        std::array<std::uint32_t, kGcbColours> colours{};
        std::copy_n(palette.colours.begin(), std::min(palette.colours.size(), kGcbColours), colours.begin());
        // The fixed-size span below needs the buffer at its full size already.
        out.resize(kGcbFileBytes);
        EncodeGcbColours(colours, std::span<std::uint8_t, kGcbFileBytes>(out.data(), kGcbFileBytes));
        break;
    }
    case PaletteFormat::RawWords:
        if (!round) RequireFifteenBits(palette);
        // Unlike GCB, raw words are not padded: 16 colours make 32 bytes.
        for (const std::uint32_t c : palette.colours) {
            const std::uint16_t w = ColourToGcbWord(c);
            out.push_back(static_cast<std::uint8_t>(w));
            out.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        break;
    case PaletteFormat::Jasc:
        Append(out, "JASC-PAL\r\n0100\r\n" + std::to_string(palette.colours.size()) + "\r\n");
        for (const std::uint32_t c : palette.colours) Append(out, ColourLine(c, "%u %u %u\r\n"));
        break;
    case PaletteFormat::Gimp:
        Append(out, "GIMP Palette\nName: " + Printable(name, 100) + "\nColumns: 16\n#\n");
        for (std::size_t i = 0; i < palette.colours.size(); ++i)
            Append(out, ColourLine(palette.colours[i], "%3u %3u %3u") + "\tIndex " + std::to_string(i) + "\n");
        break;
    case PaletteFormat::Act:
        // The table has 256 triples whatever the palette holds, with black for the missing ones. A
        // full palette ends here at 768 bytes, and a shorter one gets the four bytes that make
        // 772, from which ReadAct takes the count.
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t c = i < palette.colours.size() ? palette.colours[i] : 0;
            out.push_back(static_cast<std::uint8_t>(c));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
            out.push_back(static_cast<std::uint8_t>(c >> 16));
        }
        // Fewer than 256 colours: say how many, and that none is transparent.
        if (palette.colours.size() < 256) {
            out.push_back(static_cast<std::uint8_t>(palette.colours.size() >> 8));
            out.push_back(static_cast<std::uint8_t>(palette.colours.size()));
            out.push_back(0xFF);
            out.push_back(0xFF);
        }
        break;
    }
    return out;
}

// Matches lower case only; PaletteFormatFromExtension lowers its text before calling this.
std::optional<PaletteFormat> PaletteFormatFromName(std::string_view name)
{
    if (name == "gcb") return PaletteFormat::Gcb;
    if (name == "jasc" || name == "pal") return PaletteFormat::Jasc;
    if (name == "gpl" || name == "gimp") return PaletteFormat::Gimp;
    if (name == "act") return PaletteFormat::Act;
    if (name == "raw") return PaletteFormat::RawWords;
    return std::nullopt;
}

std::optional<PaletteFormat> PaletteFormatFromExtension(std::string_view path)
{
    const std::size_t dot = path.find_last_of('.');
    // A slash after the last dot means that the dot belongs to a directory: "pal.d/colours" has no
    // extension.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
    std::string extension(path.substr(dot + 1));
    // std::tolower is undefined for negative values other than EOF, hence the unsigned char
    // parameter.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return PaletteFormatFromName(extension);
}

// Names for display, not for parsing: PaletteFormatFromName does not accept them.
const char* PaletteFormatName(PaletteFormat format)
{
    switch (format) {
    case PaletteFormat::Gcb: return "GCB";
    case PaletteFormat::Jasc: return "JASC-PAL";
    case PaletteFormat::Gimp: return "GIMP";
    case PaletteFormat::Act: return "ACT";
    case PaletteFormat::RawWords: return "raw 15-bit words";
    }
    return "";
}

}  // namespace convert
