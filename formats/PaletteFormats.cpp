/*
 * Turns palette files into a Palette and back, through a table whose rows pair a format with its
 * reader and writer. DetectPaletteFormat chooses a format by trying readers through ReadPalette
 * and returns only the format, so the colours come from a ReadPalette call of their own. Readers
 * store beside each colour the place it came from, which lets RequireFifteenBits and WritePalette
 * point into the source file later. A colour keeps red in its low byte, then green, then blue;
 * alpha is held apart and left empty when the file marks nothing as less than opaque. Input that
 * breaks a format's rules ends in an InputError naming the place.
 */
#include "formats/PaletteFormats.h"

#include "formats/FileKinds.h"
#include "formats/GcbFormat.h"
#include "formats/InputError.h"
#include "formats/TypedValues.h"
#include "platform/files/FileNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace formats {

namespace {

// Red is taken from the low byte, so 0x0000FF prints as #FF0000, the order people write and not
// the order of the number's own hex digits.
std::string HexColour(std::uint32_t colour)
{
    // A '#', six digits and the terminating null fill the eight bytes exactly; the masks keep each
    // channel to two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu);
    return text;
}

std::string Hex16(std::uint16_t word)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(word));
    return text;
}

// Each argument must already be 0..255, since nothing is masked here and a larger value would
// spill into the next channel. Rgb(255, 128, 0) gives 0x0080FF.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | g << 8 | b << 16;
}

// Counts from 0, as the index in the palette does, while the line numbers in the same messages
// count from 1.
std::string Entry(std::size_t index)
{
    return "colour " + std::to_string(index);
}

// Without this a marked file would fail the header comparison on its first line, or have the three
// mark bytes taken for part of a colour.
std::string_view WithoutByteOrderMark(std::string_view text)
{
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// A view onto the file's own bytes with no copy, so whatever is cut from it is valid only as long
// as the file's storage.
std::string_view AsText(std::span<const std::uint8_t> file)
{
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// Lines of a text file, whichever line ends it has (LF, CRLF or CR alone,
// as old Mac programs write), with the line end and trailing blanks removed.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    // Cuts the next line off the front of rest_ and returns false once nothing is left. A line end
    // closes its line and opens no new one, so "a\n" gives one line and "a\n\n" gives a second,
    // empty one.
    bool next(std::string_view& line)
    {
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find_first_of("\r\n");
        line = rest_.substr(0, end);
        if (end == std::string_view::npos) {
            rest_ = {};
        } else {
            // CR and LF in a row count as one line end. Taken as two, they would put an empty line
            // after each real one and double the line numbers in messages.
            const bool crlf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
            rest_.remove_prefix(end + (crlf ? 2 : 1));
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        // Counted only when a line was delivered, so after next() has returned false place() still
        // names the last line of the file, which is where a "file ends" message points.
        ++number_;
        return true;
    }
    int number() const { return number_; }
    std::string place() const { return "line " + std::to_string(number_); }

private:
    // The part not yet delivered, a view into the caller's text, which has to outlive this object
    // and the lines it hands out.
    std::string_view rest_;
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
    // Leading blanks are dropped even when no number follows, so on failure `text` may have lost
    // its blanks but nothing else.
    text = SkipBlanks(text);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must be followed by a blank or the end: "12 7" gives 12 and leaves " 7", while
    // "12,7" and "12abc" give nothing. A value too large for long is an error here as well.
    if (error != std::errc() || (end != text.data() + text.size() && !IsBlank(*end))) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

// "R G B" at the start of a line, each 0..255; the rest of the line stays in `line`.
std::uint32_t TakeColour(std::string_view& line, const Lines& lines)
{
    std::uint32_t channels[3];
    // Copied first because TakeNumber eats `line` as it goes; a message about the third number can
    // then still quote the whole line.
    const std::string shown(line);
    for (std::uint32_t& channel : channels) {
        const std::optional<long> value = TakeNumber(line);
        if (!value) throw InputError(lines.place(), "expected three numbers 0..255, found \"" + Printable(shown, 40) + "\"");
        if (*value < 0 || *value > 255)
            throw InputError(lines.place(), "value " + std::to_string(*value) + " is not in 0..255");
        // The range test above comes before this cast, otherwise a -1 would become a huge unsigned
        // channel and spoil its neighbours in Rgb.
        channel = static_cast<std::uint32_t>(*value);
    }
    return Rgb(channels[0], channels[1], channels[2]);
}

// Whether the text's first line is `name`, trailing blanks allowed.
bool HeadedBy(std::string_view text, std::string_view name)
{
    if (!text.starts_with(name)) return false;
    // The rest of the line must be blank, so "JASC-PAL2" is no JASC-PAL header. A text that ends
    // right after the name still counts as headed.
    const std::string_view rest = SkipBlanks(text.substr(name.size()));
    return rest.empty() || rest.front() == '\r' || rest.front() == '\n';
}

// Both header names are matched exactly, case included, by the format's reader and by
// HeaderFormatOf, so detection and reading agree on what a header is.
constexpr const char* kJascHeader = "JASC-PAL";
constexpr const char* kGimpHeader = "GIMP Palette";

// Takes the three header lines in order (name, version, count), then exactly as many colour lines
// as the count says. A blank line among the colours is an error, because the count leaves no room
// for it, while blank lines after the last colour pass.
Palette ReadJasc(std::span<const std::uint8_t> file)
{
    const std::string_view text = WithoutByteOrderMark(AsText(file));
    if (!HeadedBy(text, kJascHeader)) throw InputError("line 1", "expected the header line JASC-PAL");
    Lines lines(text);
    std::string_view line;
    // The header was already checked on the text itself; this call only moves past it so that line
    // numbers start right.
    lines.next(line);
    if (!lines.next(line) || line != "0100")
        throw InputError(lines.place(), "expected the version 0100 of JASC-PAL");
    if (!lines.next(line)) throw InputError(lines.place(), "expected the number of colours");
    // TakeNumber consumes countText, so the message needs a copy of the line as it stood.
    const std::string shownCount(line);
    std::string_view countText = line;
    const std::optional<long> count = TakeNumber(countText);
    // Nothing but blanks may follow the count: "16 colours" is refused although it starts with a
    // number.
    if (!count || !SkipBlanks(countText).empty())
        throw InputError(lines.place(), "expected the number of colours, found \"" + Printable(shownCount, 40) + "\"");
    // Checked before the loop, which also makes the cast of the count to an unsigned size below
    // harmless for negative input.
    if (*count < 1 || *count > static_cast<long>(kMaxListedColours))
        throw InputError(lines.place(), std::to_string(*count) + " colours; a palette holds 1 to 65535");

    Palette palette;
    std::vector<std::uint8_t> alpha;
    while (palette.colours.size() < static_cast<std::size_t>(*count)) {
        if (!lines.next(line))
            throw InputError(lines.place(), "the file ends after " + std::to_string(palette.colours.size()) + " of " +
                                                std::to_string(*count) + " colours");
        const std::uint32_t colour = TakeColour(line, lines);
        // Some programs add a fourth number, the alpha.
        std::uint8_t opacity = 255;
        // TakeColour has left `line` at whatever follows the blue value. "255 0 0" leaves nothing
        // and stays opaque, "255 0 0 128" gives opacity 128, and a fifth number or any word is
        // refused.
        if (std::string_view rest = line; !SkipBlanks(rest).empty()) {
            const std::optional<long> value = TakeNumber(rest);
            if (!value || *value < 0 || *value > 255 || !SkipBlanks(rest).empty())
                throw InputError(lines.place(), "unexpected text after the colour");
            opacity = static_cast<std::uint8_t>(*value);
        }
        palette.places.push_back(lines.place() + " (" + Entry(palette.colours.size()) + ")");
        palette.colours.push_back(colour);
        alpha.push_back(opacity);
    }
    // Trailing empty lines are tolerated, but one more line with content means the count and the
    // colours disagree, and neither can be trusted over the other.
    while (lines.next(line)) {
        if (!line.empty())
            throw InputError(lines.place(), "more colours than the " + std::to_string(*count) + " on line 3");
    }
    // One alpha below 255 keeps the whole list, one entry a colour. Otherwise palette.alpha stays
    // empty, which AlphaOf reads as opaque throughout.
    if (std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 255; })) palette.alpha = std::move(alpha);
    return palette;
}

// Header fields are recognised only until the first colour; after that a line is blank, a '#'
// comment or a colour. There is no count to check against, so the colours simply run to the end of
// the file.
Palette ReadGimp(std::span<const std::uint8_t> file)
{
    const std::string_view text = WithoutByteOrderMark(AsText(file));
    if (!HeadedBy(text, kGimpHeader)) throw InputError("line 1", "expected the header line GIMP Palette");
    Lines lines(text);
    std::string_view line;
    lines.next(line);
    Palette palette;
    while (lines.next(line)) {
        const std::string_view content = SkipBlanks(line);
        if (content.empty() || content.front() == '#') continue;
        // Past the first colour a "Name:" line is no longer a field and goes on to TakeColour,
        // which refuses it. If several come before it, the last one names the palette.
        if (palette.colours.empty() && content.starts_with("Name:")) {
            palette.name = std::string(SkipBlanks(content.substr(5)));
            continue;
        }
        if (palette.colours.empty() && content.starts_with("Columns:")) continue;
        // Tested before the line is parsed, so a list of exactly the permitted length passes and
        // the message names the first line too many.
        if (palette.colours.size() == kMaxListedColours)
            throw InputError(lines.place(), "more than 65535 colours");
        // TakeColour moves the view it is given; what it leaves in `rest`, the colour's name, is
        // dropped.
        std::string_view rest = content;
        const std::uint32_t colour = TakeColour(rest, lines);  // the rest is the colour's name
        palette.places.push_back(lines.place() + " (" + Entry(palette.colours.size()) + ")");
        palette.colours.push_back(colour);
    }
    if (palette.colours.empty()) throw InputError(lines.place(), "no colours");
    return palette;
}

Palette ReadAct(std::span<const std::uint8_t> file)
{
    // The size is the only mark the format has, as there is no header to check, so these two
    // lengths decide whether the file is accepted.
    if (file.size() != 768 && file.size() != 772)
        throw InputError("size", Counted(file.size(), "byte", "bytes") + "; an ACT file holds 768 or 772 bytes");
    // The defaults serve the 768-byte form: all 256 entries count, and 0xFFFF lies past any count,
    // so no colour is marked transparent.
    std::size_t count = 256;
    std::size_t transparent = 0xFFFF;
    // The 772-byte form ends with the number of colours used and the index of
    // the transparent one (0xFFFF for none), both big-endian.
    if (file.size() == 772) {
        // High byte first, so 0x00 0x10 means 16 colours and 0x01 0x00 means 256. Entries past the
        // count are present in the file but left out of the palette.
        count = std::size_t{file[768]} << 8 | file[769];
        if (count < 1 || count > 256)
            throw InputError("bytes 768-769", std::to_string(count) + " colours; a palette holds 1 to 256");
        transparent = std::size_t{file[770]} << 8 | file[771];
    }
    Palette palette;
    for (std::size_t i = 0; i < count; ++i) {
        palette.colours.push_back(Rgb(file[3 * i], file[3 * i + 1], file[3 * i + 2]));
        palette.places.push_back("bytes " + std::to_string(3 * i) + "-" + std::to_string(3 * i + 2) + " (" + Entry(i) + ")");
    }
    // An index past the colours marks none of them.
    if (transparent < count) {
        // The list needs an entry for each colour before one can be cleared; the index fits
        // because the test above compared it with the count.
        palette.alpha.assign(count, 255);
        palette.alpha[transparent] = 0;
    }
    return palette;
}

// GCB and raw words alike: little-endian words, bit 15 ignored.
Palette ReadWords(std::span<const std::uint8_t> file, PaletteFormat format)
{
    // GCB has one exact size. The test for an even size up to 512 bytes that follows is the real
    // limit for raw words, whose colour count comes from the size alone.
    if (format == PaletteFormat::Gcb && file.size() != kGcbFileBytes)
        throw InputError("size", Counted(file.size(), "byte", "bytes") + "; a GCB file holds exactly 512 bytes");
    if (file.empty() || file.size() % 2 != 0 || file.size() > 2 * kMaxPaletteColours)
        throw InputError("size", Counted(file.size(), "byte", "bytes") +
                                     "; raw 15-bit words take an even size from 2 to 512 bytes");
    Palette palette;
    // The number of colours is half the number of bytes: 32 bytes give 16 colours, the last from
    // bytes 30-31.
    for (std::size_t i = 0; 2 * i + 1 < file.size(); ++i) {
        // The low byte comes first, so bytes 0x1F 0x00 make the word 0x001F.
        const auto word = static_cast<std::uint16_t>(file[2 * i] | file[2 * i + 1] << 8);
        // A GCB ignores bit 15; raw words are 15-bit colours, and a word with
        // it set says the file is something else.
        if (format == PaletteFormat::RawWords && (word & 0x8000u) != 0)
            throw InputError("bytes " + std::to_string(2 * i) + "-" + std::to_string(2 * i + 1) + " (" + Entry(i) + ")",
                             "word " + Hex16(word) + " has bit 15 set; raw 15-bit words keep it clear");
        palette.colours.push_back(GcbWordToColour(word));
        palette.places.push_back("bytes " + std::to_string(2 * i) + "-" + std::to_string(2 * i + 1) + " (" + Entry(i) + ")");
    }
    return palette;
}

// Reads four bytes without a bounds check; the caller makes sure that at + 3 lies within the file.
// Each byte is widened to 32 bits before the shift, since a byte promoted to int could not take a
// set top bit into position 31.
std::uint32_t Little32(std::span<const std::uint8_t> file, std::size_t at)
{
    return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 | std::uint32_t{file[at + 2]} << 16 |
           std::uint32_t{file[at + 3]} << 24;
}

// As Little32, the caller vouches for the bounds; ReadRiff does so by requiring at least 4 bytes
// in the chunk first.
std::uint16_t Little16(std::span<const std::uint8_t> file, std::size_t at)
{
    return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
}

// For messages only. The tag comes from the file and may hold bytes that cannot be shown, so it
// goes through Printable; four bytes must remain at `at`.
std::string FourCc(std::span<const std::uint8_t> file, std::size_t at)
{
    std::string quoted(1, '"');
    quoted += Printable(AsText(file.subspan(at, 4)));
    quoted += '"';
    return quoted;
}

bool IsRiff(std::span<const std::uint8_t> file)
{
    return file.size() >= 4 && AsText(file.first(4)) == "RIFF";
}

// A Microsoft RIFF palette: "RIFF", the form's size, "PAL ", then chunks; the
// "data" chunk holds the version 0x0300, the number of colours and four bytes
// a colour (red, green, blue, flags). Other chunks are skipped.
Palette ReadRiff(std::span<const std::uint8_t> file)
{
    // The order of these checks matters: the length is tested before the form type at bytes 8-11
    // and the size at bytes 4-7 are read.
    if (!IsRiff(file)) throw InputError("RIFF header", "expected \"RIFF\" at byte 0");
    if (file.size() < 12) throw InputError("RIFF header", "the file ends within the RIFF header");
    if (AsText(file.subspan(8, 4)) != "PAL ")
        throw InputError("RIFF header", "a RIFF file of the form " + FourCc(file, 8) + ", not a palette (\"PAL \")");
    // The size field does not count the tag and itself, hence the 8. The sum is made in 64 bits
    // because a declared 0xFFFFFFFF would wrap in 32 and look like a tiny form.
    const std::uint64_t end = std::uint64_t{Little32(file, 4)} + 8;
    if (end > file.size())
        throw InputError("RIFF header", "the form declares " + Counted(end, "byte", "bytes") + ", the file holds " +
                                            std::to_string(file.size()));
    // The form is padded to an even size; anything after it is not ours to skip.
    if (file.size() - end > end % 2)
        throw InputError("byte " + std::to_string(end), Counted(file.size() - end, "byte", "bytes") +
                                                            " after the end of the RIFF form");

    Palette palette;
    bool found = false;
    // The first chunk header stands at byte 12, after "RIFF", the size and "PAL ". `at` stays at
    // or below `end` whenever the body runs, so the unsigned differences below cannot go under
    // zero.
    for (std::uint64_t at = 12; at < end;) {
        if (end - at < 8) throw InputError("byte " + std::to_string(at), "the RIFF form ends within a chunk header");
        const std::string chunk = "chunk " + FourCc(file, static_cast<std::size_t>(at));
        const std::uint64_t size = Little32(file, static_cast<std::size_t>(at) + 4);
        const std::uint64_t body = at + 8;
        // Compared as "what is left" and not as body + size, and made before any of the body is
        // read; the padding byte of an odd chunk is not part of its size.
        if (size > end - body)
            throw InputError(chunk, "declares " + Counted(size, "byte", "bytes") + ", but the RIFF form has " +
                                        std::to_string(end - body) + " left");
        if (AsText(file.subspan(static_cast<std::size_t>(at), 4)) == "data") {
            if (found) throw InputError(chunk, "a second \"data\" chunk");
            found = true;
            // The version and the count are read next, so their four bytes must exist before
            // Little16 touches them.
            if (size < 4) throw InputError(chunk, Counted(size, "byte", "bytes") + "; the version and the count need 4");
            const std::size_t b = static_cast<std::size_t>(body);
            const std::uint16_t version = Little16(file, b);
            if (version != 0x0300) {
                char text[64];
                std::snprintf(text, sizeof text, "version 0x%04X; a palette has 0x0300", version);
                throw InputError(chunk, text);
            }
            const std::size_t count = Little16(file, b + 2);
            if (count < 1) throw InputError(chunk, "0 colours; a palette holds 1 to 65535");
            // The count must account for the chunk exactly, which also bounds the loop below. 16
            // colours need 4 + 4 * 16 = 68 bytes; 69 or 67 are refused.
            if (size != 4 + 4 * count)
                throw InputError(chunk, Counted(size, "byte", "bytes") + " for " + Counted(count, "colour", "colours") +
                                            ", which take 4 + 4 * " + std::to_string(count));
            for (std::size_t i = 0; i < count; ++i) {
                // Colours follow the version and the count. With "data" as the first chunk its
                // body starts at byte 20 and colour 0 at byte 24; the fourth byte of each entry,
                // the flags, is not read.
                const std::size_t e = b + 4 + 4 * i;
                palette.colours.push_back(Rgb(file[e], file[e + 1], file[e + 2]));
                palette.places.push_back("bytes " + std::to_string(e) + "-" + std::to_string(e + 2) + " (" + Entry(i) + ")");
            }
        }
        // Chunks start on even offsets, so an odd size is followed by one filler byte: a chunk at
        // 12 of size 5 has its body at 20 and the next header at 26. At the end of the form this
        // may step one past `end`, which simply ends the loop.
        at = body + size + size % 2;
    }
    if (!found) throw InputError("RIFF form", "no \"data\" chunk");
    return palette;
}

// Hex digits at the start of `text`, exactly `count` of them and then the
// end: their value, or nullopt.
std::optional<std::uint32_t> HexDigits(std::string_view text, std::size_t count)
{
    // Fixing the length first is what tells six digits from eight. With at most eight digits the
    // value also fits 32 bits.
    if (text.size() != count) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Parsing must reach the end, so "12G456" fails at the G. A sign or a 0x prefix is not
    // accepted either, since from_chars takes neither for an unsigned value.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Hex palettes, as pixel-art sites offer them: one colour a line as hex
// digits, in either case; a leading '#' and blank lines are allowed. `digits`
// is 6 (RRGGBB) or 8 (RRGGBBAA, or AARRGGBB as told below).
struct HexLine {
    // The digits as one number, first digit highest: "FF8000" is 0xFF8000. That is the reverse of
    // the channel order in a Palette, so it has to go through Rgb before it is stored there.
    std::uint32_t value;
    // Kept with the value because blank lines are skipped, so the line number cannot be worked out
    // from the index afterwards.
    std::string place;
};

// Parses each line that holds anything at one fixed width and leaves the meaning of the digits to
// the caller; `order` only words the message. The result is never empty, since a file without
// colours throws, and ReadHex relies on that when it looks at values[0].
std::vector<HexLine> ReadHexLines(std::span<const std::uint8_t> file, std::size_t digits, const char* order)
{
    Lines lines(WithoutByteOrderMark(AsText(file)));
    std::string_view line;
    std::vector<HexLine> values;
    while (lines.next(line)) {
        std::string_view content = SkipBlanks(line);
        if (content.empty()) continue;
        // Taken before the '#' is removed, so that the message quotes the line as the file has it.
        const std::string shown(content);
        if (content.front() == '#') content.remove_prefix(1);
        const std::optional<std::uint32_t> value = HexDigits(content, digits);
        if (!value)
            throw InputError(lines.place(), std::string("expected a colour as ") + (digits == 6 ? "six" : "eight") +
                                                " hex digits " + order + ", found \"" + Printable(shown, 40) + "\"");
        if (values.size() == kMaxListedColours) throw InputError(lines.place(), "more than 65535 colours");
        values.push_back({*value, lines.place() + " (" + Entry(values.size()) + ")"});
    }
    if (values.empty()) throw InputError(lines.place(), "no colours");
    return values;
}

// The digits of the first colour line: 6, 8, or 0 for none or another count.
std::size_t FirstHexWidth(std::span<const std::uint8_t> file)
{
    Lines lines(WithoutByteOrderMark(AsText(file)));
    std::string_view line;
    while (lines.next(line)) {
        std::string_view content = SkipBlanks(line);
        if (content.empty()) continue;
        if (content.front() == '#') content.remove_prefix(1);
        // Only the first line with content is judged. If later lines differ in width, ReadHexLines
        // finds and reports them.
        return HexDigits(content, 6) ? 6 : HexDigits(content, 8) ? 8 : 0;
    }
    return 0;
}

// Splits eight-digit values by the order given. 0xFF8000C0 with the alpha last is red FF, green
// 80, blue 00, alpha C0; with the alpha first it is alpha FF, red 80, green 00, blue C0.
Palette HexPalette(const std::vector<HexLine>& values, bool alphaFirst)
{
    Palette palette;
    std::vector<std::uint8_t> alpha;
    for (const HexLine& line : values) {
        // Either way this leaves 0xRRGGBB, so the next line can split it the same for both orders.
        const std::uint32_t rgb = alphaFirst ? line.value & 0xFFFFFFu : line.value >> 8;
        palette.colours.push_back(Rgb(rgb >> 16, (rgb >> 8) & 0xFFu, rgb & 0xFFu));
        palette.places.push_back(line.place);
        alpha.push_back(static_cast<std::uint8_t>(alphaFirst ? line.value >> 24 : line.value & 0xFFu));
    }
    // Alpha that is FF throughout says nothing, so it is dropped and the palette counts as having
    // none.
    if (std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 255; })) palette.alpha = std::move(alpha);
    return palette;
}

// The order is fixed by the caller's choice of format, so unlike ReadHex this accepts files whose
// lines would fit either order.
Palette ReadHexRgba(std::span<const std::uint8_t> file)
{
    return HexPalette(ReadHexLines(file, 8, "RRGGBBAA"), false);
}

Palette ReadHex(std::span<const std::uint8_t> file)
{
    // A first line of neither width also comes here, so its error asks for the usual six digits.
    if (FirstHexWidth(file) != 8) {
        const std::vector<HexLine> values = ReadHexLines(file, 6, "RRGGBB");
        Palette palette;
        for (const HexLine& line : values) {
            palette.colours.push_back(Rgb(line.value >> 16, (line.value >> 8) & 0xFFu, line.value & 0xFFu));
            palette.places.push_back(line.place);
        }
        return palette;
    }
    // Eight digits come in two orders; the alpha byte, the same in every
    // line in one order and not in the other, tells which.
    const std::vector<HexLine> values = ReadHexLines(file, 8, "RRGGBBAA or AARRGGBB");
    const auto same = [&](int shift) {
        return std::all_of(values.begin(), values.end(),
                           [&](const HexLine& line) { return (line.value >> shift & 0xFFu) == (values[0].value >> shift & 0xFFu); });
    };
    // `first` says the leading byte is the same on every line, `last` the trailing one. For
    // FF0000FF and 00FF00FF the leading bytes differ and the trailing ones agree, so the alpha is
    // last.
    const bool first = same(24);
    const bool last = same(0);
    // Exactly one of the two must be constant, and then `first` itself is the answer to
    // alphaFirst. A single line makes both constant and a file with varying alpha may make
    // neither; those fall through to the error rather than risk swapped channels.
    if (first != last) return HexPalette(values, first);
    throw InputError(values[0].place.substr(0, values[0].place.find(" (")),
                     "eight hex digits may be RRGGBBAA (CSS) or AARRGGBB (Paint.NET); --from hex-rgba or --from paintnet "
                     "says which");
}

// Shared by ReadPaintNet and WritePaintNet, so that a name written here is found again on reading.
constexpr std::string_view kPaintNetName = ";Palette Name:";

// Paint.NET palettes: lines of eight hex digits AARRGGBB, and comments from
// a ';' (which Paint.NET and the sites use for the palette's name).
Palette ReadPaintNet(std::span<const std::uint8_t> file)
{
    Lines lines(WithoutByteOrderMark(AsText(file)));
    std::string_view line;
    Palette palette;
    std::vector<std::uint8_t> alpha;
    while (lines.next(line)) {
        const std::string_view content = SkipBlanks(line);
        if (content.empty()) continue;
        // A ';' opens a comment only at the start of a line; after a colour it makes the line more
        // than eight digits, which is refused. The first name that is not empty is kept.
        if (content.front() == ';') {
            if (content.starts_with(kPaintNetName) && palette.name.empty())
                palette.name = std::string(SkipBlanks(content.substr(kPaintNetName.size())));
            continue;
        }
        const std::optional<std::uint32_t> argb = HexDigits(content, 8);
        if (!argb)
            throw InputError(lines.place(), "expected a colour as eight hex digits AARRGGBB, found \"" +
                                                Printable(content, 40) + "\"");
        if (palette.colours.size() == kMaxListedColours) throw InputError(lines.place(), "more than 65535 colours");
        palette.places.push_back(lines.place() + " (" + Entry(palette.colours.size()) + ")");
        palette.colours.push_back(Rgb((*argb >> 16) & 0xFFu, (*argb >> 8) & 0xFFu, *argb & 0xFFu));
        // The shift leaves just the top two digits: FF102030 has alpha FF and the colour red 10,
        // green 20, blue 30.
        alpha.push_back(static_cast<std::uint8_t>(*argb >> 24));
    }
    if (palette.colours.empty()) throw InputError(lines.place(), "no colours");
    if (std::any_of(alpha.begin(), alpha.end(), [](std::uint8_t a) { return a != 255; })) palette.alpha = std::move(alpha);
    return palette;
}

// Appends the low `bytes` bytes, lowest first; `bytes` is 1 to 4, as a shift by 32 would be
// undefined. Higher bytes of the value are silently dropped, so callers must pass a value that
// fits.
void AppendLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void Append(std::vector<std::uint8_t>& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// `format` must hold exactly three conversions for unsigned values, filled with red, green and
// blue in that order. The result is cut at 31 characters, well above the longest line used, "255
// 255 255" with its line end.
std::string ColourLine(std::uint32_t c, const char* format)
{
    char text[32];
    std::snprintf(text, sizeof text, format, c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu);
    return text;
}

}  // namespace

namespace {

// Runs the whole reader and throws the palette away, so a format fits only if every entry does,
// not just the header. Only InputError means "does not fit"; any other exception passes through.
bool Reads(std::span<const std::uint8_t> file, PaletteFormat format)
{
    try {
        ReadPalette(file, format);
        return true;
    } catch (const InputError&) {
        return false;
    }
}

// The format a file's header names: RIFF by its bytes, JASC-PAL and GIMP by
// the first line of its text (`text`, the file decoded, or empty).
std::optional<PaletteFormat> HeaderFormatOf(std::span<const std::uint8_t> file, std::string_view text)
{
    // The RIFF test uses the raw bytes, since such a file is binary and `text` may then be empty.
    if (IsRiff(file)) return PaletteFormat::Riff;
    text = WithoutByteOrderMark(text);
    if (HeadedBy(text, kJascHeader)) return PaletteFormat::Jasc;
    if (HeadedBy(text, kGimpHeader)) return PaletteFormat::Gimp;
    return std::nullopt;
}

// The text format a headerless text file seems meant to be, by its first
// line that holds anything: for naming what is wrong with it.
std::optional<PaletteFormat> TextFormatMeant(std::string_view text)
{
    Lines lines(WithoutByteOrderMark(text));
    std::string_view line;
    while (lines.next(line)) {
        std::string_view content = SkipBlanks(line);
        if (content.empty()) continue;
        if (content.front() == ';') return PaletteFormat::PaintNet;
        // Mirrors what ReadHexLines accepts, one leading '#' and either width, so a file whose
        // first colour is right but whose fifth is wrong gets the hex reader's message about the
        // fifth.
        if (content.front() == '#') content.remove_prefix(1);
        if (HexDigits(content, 6) || HexDigits(content, 8)) return PaletteFormat::Hex;
        return std::nullopt;
    }
    return std::nullopt;
}

// Whether a text has a line of a ';' comment, as every Paint.NET file has.
bool HasCommentLine(std::string_view text)
{
    Lines lines(WithoutByteOrderMark(text));
    std::string_view line;
    while (lines.next(line))
        if (SkipBlanks(line).starts_with(';')) return true;
    return false;
}

}  // namespace

// Tries the candidate formats in order and returns the one the name stands for if it reads,
// otherwise the first that reads. A 512-byte binary file named .raw shows both: GCB reads and is
// remembered, then the raw reader is tried and wins by name, but if a word has bit 15 set the raw
// reader fails and GCB is the answer. When nothing reads, the reader of the likeliest format is
// run again for its message.
PaletteFormat DetectPaletteFormat(std::span<const std::uint8_t> file, std::string_view name)
{
    if (file.empty()) throw InputError("byte 0", "empty file");
    const std::optional<PaletteFormat> named = name.empty() ? std::nullopt : PaletteFormatFromExtension(name);
    // Whether the bytes decode as text steers the whole search: it rules out binary formats the
    // name does not ask for.
    const std::optional<std::string> decoded = DecodeText(file);
    const bool text = decoded.has_value();
    const std::string_view content = text ? std::string_view(*decoded) : std::string_view();
    // A name that says text keeps its kind: such a file is text or nothing.
    const bool namedText = named && IsTextPaletteFormat(*named) && (named != PaletteFormat::Jasc || text);
    // In the order that decides when the name does not (the table's
    // contentOrder): a header says most, then the text formats' structure,
    // then the binary formats' size; formats with no structure only by name.
    std::vector<const PaletteFormatInfo*> order;
    // Formats with contentOrder 0 would accept too much by content alone (raw words take almost
    // any short even file), so they enter only when the name asks for them.
    for (const PaletteFormatInfo& info : PaletteFormatTable())
        if (info.contentOrder > 0 || named == info.format) order.push_back(&info);
    // Zero sorts as 1000, behind the formats that content can identify. Being last costs a named
    // format nothing, because its match returns at once whatever was remembered before.
    std::stable_sort(order.begin(), order.end(), [](const PaletteFormatInfo* a, const PaletteFormatInfo* b) {
        return (a->contentOrder == 0 ? 1000 : a->contentOrder) < (b->contentOrder == 0 ? 1000 : b->contentOrder);
    });
    // The best match by content so far, used only if the loop ends without a match by name.
    std::optional<PaletteFormat> first;
    for (const PaletteFormatInfo* info : order) {
        const PaletteFormat format = info->format;
        const bool textFormat = info->text;
        // Bytes that decode as text are not offered to binary readers: a text file that happens to
        // be 512 or 768 bytes long would otherwise pass for GCB or ACT by size alone.
        if (!textFormat && text && named != format) continue;
        if (!textFormat && namedText) continue;
        // Eight-digit lines are Paint.NET's order only in a Paint.NET file.
        if (format == PaletteFormat::PaintNet && named != format && !HasCommentLine(content)) continue;
        if (!Reads(file, format)) continue;
        // .pal stands for JASC-PAL and RIFF alike.
        if (named == format || (named == PaletteFormat::Jasc && format == PaletteFormat::Riff)) return format;
        if (!first) first = format;
    }
    if (first) return *first;

    // None fits: the reason is that of the format the file means to be.
    const std::optional<PaletteFormat> header = HeaderFormatOf(file, content);
    // From the strongest evidence to the weakest: the header in the file, then the name, then the
    // look of the first text line, then the size. A 770-byte binary file named .act is therefore
    // told which sizes ACT takes.
    const std::optional<PaletteFormat> meant = header                                      ? header
                                               : named                                     ? named
                                               : text                                      ? TextFormatMeant(content)
                                               : file.size() == 768 || file.size() == 772 ? PaletteFormat::Act
                                               : file.size() == kGcbFileBytes              ? std::optional(PaletteFormat::Gcb)
                                                                                           : std::nullopt;
    if (meant) ReadPalette(file, *meant);  // throws its reader's reason
    constexpr const char* kFormatsRead =
        "read are GCB (512 bytes), ACT (768 or 772 bytes), RIFF, JASC-PAL, GIMP, Paint.NET and hex palettes, and raw "
        "15-bit words named .raw; --from names the format";
    if (text) throw InputError("line 1", std::string("a text file of no palette format; ") + kFormatsRead);
    throw InputError("size", Counted(file.size(), "byte", "bytes") + " of no palette format; " + kFormatsRead);
}

Palette ReadPalette(std::span<const std::uint8_t> file, PaletteFormat format)
{
    // Text formats read the text whatever its encoding (UTF-16, ^Z padding).
    const std::optional<std::string> text = IsTextPaletteFormat(format) ? DecodeText(file) : std::nullopt;
    // Points the reader at the decoded copy, so `text` must live until the reader returns. The
    // Palette holds strings of its own and does not refer back to it. If the bytes do not decode,
    // the reader gets them as they are and reports what it finds.
    if (text) file = std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
    return FormatInfo(format).read(file);
}

// Stops at the first colour that would change on its way to a 15-bit word. A channel of 132 passes
// as 16 * 33 / 4, while 128 lies between 123 and 132 and is refused.
void RequireFifteenBits(const Palette& palette)
{
    for (std::size_t i = 0; i < palette.colours.size(); ++i) {
        const std::uint32_t colour = palette.colours[i];
        // A palette need not carry places, so the plain index stands in where there is none.
        if (!FitsFifteenBits(colour))
            throw InputError(i < palette.places.size() ? palette.places[i] : Entry(i),
                             "colour " + HexColour(colour) +
                                 " has no exact 15-bit form (each channel must be c * 33 / 4 for c in 0..31); "
                                 "--round takes the nearest");
    }
}

namespace {

// The first colour that is fully transparent, which ACT keeps, if any.
std::optional<std::size_t> FirstTransparent(const Palette& palette)
{
    // An empty alpha list finds nothing, which is right: it stands for a palette that is opaque
    // throughout.
    const auto found = std::find(palette.alpha.begin(), palette.alpha.end(), 0);
    if (found == palette.alpha.end()) return std::nullopt;
    return static_cast<std::size_t>(found - palette.alpha.begin());
}

// Gives the writers a value for every colour, including palettes whose alpha list was left empty.
std::uint8_t AlphaOf(const Palette& palette, std::size_t i)
{
    return i < palette.alpha.size() ? palette.alpha[i] : 255;
}

}  // namespace

namespace {

// ---- Writers: the file image of a palette, one a format.

void WriteWords(const Palette& palette, bool round, std::size_t words, std::vector<std::uint8_t>& out)
{
    // Checked for the whole palette before the first word is appended, so a refusal leaves `out`
    // untouched.
    if (!round) RequireFifteenBits(palette);
    // Exact colours go through the editor's own encoder; rounding picks
    // the nearest word, which for them is the same.
    for (std::size_t i = 0; i < words; ++i) {
        // Past the palette's end black fills up to `words`, so a GCB always gets its full length
        // however few colours there are.
        const std::uint32_t c = i < palette.colours.size() ? palette.colours[i] : 0;
        AppendLittle(out, round ? RoundToGcbWord(c) : ColourToGcbWord(c), 2);
    }
}

void WriteGcb(const Palette& palette, bool round, std::string_view, std::vector<std::uint8_t>& out)
{
    WriteWords(palette, round, kGcbColours, out);
}

// Passes the palette's own count, so nothing is padded and the file's size alone tells ReadWords
// how many colours it has.
void WriteRawWords(const Palette& palette, bool round, std::string_view, std::vector<std::uint8_t>& out)
{
    WriteWords(palette, round, palette.colours.size(), out);
}

void WriteRiff(const Palette& palette, bool, std::string_view, std::vector<std::uint8_t>& out)
{
    const std::size_t count = palette.colours.size();
    Append(out, "RIFF");
    // The form's size covers "PAL " (4), the chunk header (8), and the version and count (4), plus
    // four bytes a colour. For 16 colours that is 80 here and 68 for the chunk, in a file of 88
    // bytes; the chunk's size is always even, so no filler byte is needed.
    AppendLittle(out, static_cast<std::uint32_t>(16 + 4 * count), 4);
    Append(out, "PAL data");
    AppendLittle(out, static_cast<std::uint32_t>(4 + 4 * count), 4);
    AppendLittle(out, 0x0300, 2);
    // Two bytes suffice because WritePalette has already refused more colours than the format's
    // row allows.
    AppendLittle(out, static_cast<std::uint32_t>(count), 2);
    // Red is the low byte of a colour, so writing it low byte first gives red, green, blue; the
    // mask clears the fourth byte.
    for (const std::uint32_t c : palette.colours) AppendLittle(out, c & 0xFFFFFFu, 4);  // flags 0
}

// The count must equal the number of lines that follow, as ReadJasc refuses both fewer and more.
// Three numbers a line are written, so a fourth that was read as alpha is not passed on.
void WriteJasc(const Palette& palette, bool, std::string_view, std::vector<std::uint8_t>& out)
{
    Append(out, "JASC-PAL\r\n0100\r\n" + std::to_string(palette.colours.size()) + "\r\n");
    for (const std::uint32_t c : palette.colours) Append(out, ColourLine(c, "%u %u %u\r\n"));
}

void WriteGimp(const Palette& palette, bool, std::string_view name, std::vector<std::uint8_t>& out)
{
    // The name goes through Printable because it comes from a file or a caller and has to stay
    // within its one line.
    Append(out, "GIMP Palette\nName: " + Printable(name, 100) + "\nColumns: 16\n#\n");
    for (std::size_t i = 0; i < palette.colours.size(); ++i)
        Append(out, ColourLine(palette.colours[i], "%3u %3u %3u") + "\tIndex " + std::to_string(i) + "\n");
}

void WriteHex(const Palette& palette, bool, std::string_view, std::vector<std::uint8_t>& out)
{
    for (const std::uint32_t c : palette.colours) Append(out, ColourLine(c, "%02x%02x%02x\n"));
}

void WriteHexRgba(const Palette& palette, bool, std::string_view, std::vector<std::uint8_t>& out)
{
    for (std::size_t i = 0; i < palette.colours.size(); ++i) {
        char alpha[4];
        // Two digits, always from a value of one byte, so the buffer of four has room for them and
        // the null.
        std::snprintf(alpha, sizeof alpha, "%02x", AlphaOf(palette, i));
        Append(out, ColourLine(palette.colours[i], "%02x%02x%02x") + alpha + "\n");
    }
}

void WritePaintNet(const Palette& palette, bool, std::string_view name, std::vector<std::uint8_t>& out)
{
    Append(out, ";paint.net Palette File\r\n");
    // An empty name writes no name line at all, and ReadPaintNet then leaves the name empty too.
    if (!name.empty()) Append(out, std::string(kPaintNetName) + " " + Printable(name, 100) + "\r\n");
    Append(out, ";Colors: " + std::to_string(palette.colours.size()) + "\r\n");
    for (std::size_t i = 0; i < palette.colours.size(); ++i) {
        char alpha[4];
        std::snprintf(alpha, sizeof alpha, "%02X", AlphaOf(palette, i));
        // Alpha goes in front here and behind in WriteHexRgba; exchanging the two would give files
        // of the right shape with wrong colours.
        Append(out, alpha + ColourLine(palette.colours[i], "%02X%02X%02X\r\n"));
    }
}

void WriteAct(const Palette& palette, bool, std::string_view, std::vector<std::uint8_t>& out)
{
    const std::size_t count = palette.colours.size();
    // The table has 256 entries whatever the palette's size; unused ones are black, and the count
    // in the tail tells a reader to leave them out.
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t c = i < count ? palette.colours[i] : 0;
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
        out.push_back(static_cast<std::uint8_t>(c >> 16));
    }
    // Fewer than 256 colours or a transparent one: say how many, and which.
    const std::optional<std::size_t> transparent = FirstTransparent(palette);
    // Without the tail a reader takes all 256 entries as used, so it can be left off only for a
    // full, opaque palette. For 16 colours with colour 3 transparent the tail is 00 10 00 03; with
    // none transparent its last two bytes are FF FF.
    if (count < 256 || transparent) {
        out.push_back(static_cast<std::uint8_t>(count >> 8));
        out.push_back(static_cast<std::uint8_t>(count));
        out.push_back(transparent ? static_cast<std::uint8_t>(*transparent >> 8) : 0xFF);
        out.push_back(transparent ? static_cast<std::uint8_t>(*transparent) : 0xFF);
    }
}

// Gives ReadWords the one-argument form that the table's reader column needs, as ReadRawWords does
// for the other word format.
Palette ReadGcb(std::span<const std::uint8_t> file)
{
    return ReadWords(file, PaletteFormat::Gcb);
}

Palette ReadRawWords(std::span<const std::uint8_t> file)
{
    return ReadWords(file, PaletteFormat::RawWords);
}

// ---- The formats, one row each, in the order of the help's table. A new
// format is a row here with its reader and writer above.
const PaletteFormatInfo kPaletteFormats[] = {
    {PaletteFormat::Gcb, "gcb", "", "gcb", true, "a GCB palette", "GCB", "a GCB palette", false, false,
     kMaxPaletteColours, false, KeptAlpha::None, 6, "Pixoria palette, 256 15-bit words", ReadGcb, WriteGcb},
    {PaletteFormat::Jasc, "jasc", "pal", "pal", true, "a JASC-PAL or RIFF palette", "JASC-PAL", "a JASC-PAL palette", false,
     true, kMaxListedColours, false, KeptAlpha::None, 2, "JASC-PAL (Paint Shop Pro and others)", ReadJasc, WriteJasc},
    {PaletteFormat::Riff, "riff", "", "pal", false, "", "RIFF", "a RIFF palette", false, false, kMaxListedColours, false,
     KeptAlpha::None, 1, "Microsoft RIFF palette", ReadRiff, WriteRiff},
    {PaletteFormat::Gimp, "gpl", "gimp", "gpl", true, "a GIMP palette", "GIMP", "a GIMP palette", false, true,
     kMaxListedColours, true, KeptAlpha::None, 3, "GIMP palette", ReadGimp, WriteGimp},
    {PaletteFormat::Act, "act", "", "act", true, "an ACT palette", "ACT", "an ACT palette", false, false,
     kMaxPaletteColours, false, KeptAlpha::FirstTransparent, 7, "Adobe colour table", ReadAct, WriteAct},
    {PaletteFormat::RawWords, "raw", "", "raw", true, "raw 15-bit words", "raw 15-bit words", "raw 15-bit words", true,
     false, kMaxPaletteColours, false, KeptAlpha::None, 0, "raw little-endian 15-bit words, one a colour", ReadRawWords,
     WriteRawWords},
    {PaletteFormat::Hex, "hex", "", "hex", true, "a hex palette", "hex", "a hex palette", false, true, kMaxListedColours,
     false, KeptAlpha::None, 5, "one RRGGBB a line (pixel-art sites)", ReadHex, WriteHex},
    {PaletteFormat::HexRgba, "hex-rgba", "", "hex", false, "", "hex RRGGBBAA", "a hex RRGGBBAA palette", false, true,
     kMaxListedColours, false, KeptAlpha::Every, 0, "one RRGGBBAA a line (CSS's order)", ReadHexRgba, WriteHexRgba},
    {PaletteFormat::PaintNet, "paintnet", "txt", "txt", true, "a Paint.NET palette", "Paint.NET", "a Paint.NET palette",
     false, true, kMaxListedColours, true, KeptAlpha::Every, 4, "Paint.NET palette, AARRGGBB lines, ; comments",
     ReadPaintNet, WritePaintNet},
};

}  // namespace

std::span<const PaletteFormatInfo> PaletteFormatTable()
{
    return kPaletteFormats;
}

// Searches by the format field, not by position, so rows may stand in any order. A value with no
// row gets the first one, so the reference returned is always valid.
const PaletteFormatInfo& FormatInfo(PaletteFormat format)
{
    for (const PaletteFormatInfo& info : kPaletteFormats)
        if (info.format == format) return info;
    return kPaletteFormats[0];
}

// The one way to the writers: it enforces the colour limit they rely on and chooses the name.
// `round` matters to the two 15-bit word formats and is ignored by the others.
std::vector<std::uint8_t> WritePalette(const Palette& palette, PaletteFormat format, bool round,
                                       std::string_view name)
{
    const PaletteFormatInfo& info = FormatInfo(format);
    const std::size_t count = palette.colours.size();
    // Indices start at 0, so mostColours is the index of the first colour too many: for a limit of
    // 256 the message points at colour 256.
    if (count > info.mostColours)
        throw InputError(palette.places.size() > info.mostColours ? palette.places[info.mostColours] : Entry(info.mostColours),
                         std::to_string(count) + " colours; " + info.what + (info.plural ? " hold" : " holds") +
                             " at most " + std::to_string(info.mostColours));
    std::vector<std::uint8_t> out;
    // A name the palette brought from its own file goes before the one the caller offers.
    info.write(palette, round, palette.name.empty() ? name : std::string_view(palette.name), out);
    return out;
}

// Lists the colours whose alpha would be lost on writing, without writing anything. For alpha 0,
// 255, 0, 128 and ACT, colour 0 is kept, 2 is listed as transparent and 3 as partly so; a format
// that keeps no alpha lists 0 as well.
DroppedTransparency TransparencyDropped(const Palette& palette, PaletteFormat format)
{
    DroppedTransparency dropped;
    const KeptAlpha kept = FormatInfo(format).alpha;
    if (kept == KeptAlpha::Every) return dropped;
    // Uses the same search as WriteAct, so the colour left out of the report is the very one that
    // gets written.
    const std::optional<std::size_t> keptOne = kept == KeptAlpha::FirstTransparent ? FirstTransparent(palette) : std::nullopt;
    for (std::size_t i = 0; i < palette.alpha.size(); ++i) {
        // An empty keptOne compares unequal to every index, so for formats that keep no alpha
        // nothing is exempted.
        if (palette.alpha[i] == 255 || i == keptOne) continue;
        (palette.alpha[i] == 0 ? dropped.transparent : dropped.partly).push_back(static_cast<int>(i));
    }
    return dropped;
}

// Tries all 32 levels for each channel and keeps the nearest after expansion to 8 bits. With
// levels at c * 33 / 4, a channel of 128 is 5 away from level 15 (123) and 4 from level 16 (132),
// so it becomes 16; a grey of 128 gives the word 0x4210. A channel of 4 lies midway between 0 and
// 8 and becomes 0.
std::uint16_t RoundToGcbWord(std::uint32_t colour)
{
    std::uint32_t word = 0;
    for (int channel = 0; channel < 3; ++channel) {
        const int value = static_cast<int>((colour >> (8 * channel)) & 0xFFu);
        std::uint32_t nearest = 0;
        for (std::uint32_t c5 = 1; c5 < 32; ++c5) {
            // Strictly nearer only, so a tie keeps the lower value.
            if (std::abs(static_cast<int>(Expand5To8(c5)) - value) < std::abs(static_cast<int>(Expand5To8(nearest)) - value))
                nearest = c5;
        }
        // Red takes bits 0-4, green 5-9 and blue 10-14, so bit 15 stays clear, as the raw word
        // reader demands.
        word |= nearest << (5 * channel);
    }
    return static_cast<std::uint16_t>(word);
}

// Takes a format's main name or its other one. Rows without an other name hold an empty string,
// which is skipped and not compared.
std::optional<PaletteFormat> PaletteFormatFromName(std::string_view name)
{
    for (const PaletteFormatInfo& info : kPaletteFormats)
        if (SameName(name, info.name) || (*info.otherName && SameName(name, info.otherName))) return info.format;
    return std::nullopt;
}

bool IsTextPaletteFormat(PaletteFormat format)
{
    return FormatInfo(format).text;
}

std::optional<PaletteFormat> PaletteFormatFromExtension(std::string_view path)
{
    const std::string extension = files::LowerExtension(path);
    if (extension.empty()) return std::nullopt;
    for (const PaletteFormatInfo& info : kPaletteFormats)
        if (info.byExtension && extension == info.extension) return info.format;
    return std::nullopt;
}

// The form meant for people, such as "JASC-PAL"; PaletteFormatFromName takes the shorter `name`
// column, "jasc", instead.
const char* PaletteFormatName(PaletteFormat format)
{
    return FormatInfo(format).shown;
}

}  // namespace formats
