/*
 * Decides what a file is from its name, its size and its first bytes, and gives a reason when it
 * cannot be used. TellFileKind is the main path: PNG content comes first, then recovery copies,
 * then palettes and banks by extension and size. A file known by its size alone must also pass a
 * test against known signatures and readable text, because raw palettes and banks carry no mark of
 * their own. The text test is a full decoder as well, trying UTF-8 and both orders of UTF-16 and
 * returning the text as UTF-8.
 */
#include "formats/FileKinds.h"

#include "formats/GcbFormat.h"
#include "formats/IndexedPng.h"
#include "platform/files/FileNames.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace formats {

namespace {

// The bytes to expect at an offset and what they mean. The patterns are string views with a stored
// length because some contain zero bytes, which would cut a plain C string short.
struct Signature {
    std::size_t offset;
    std::string_view bytes;
    PlainKind kind;
    const char* name;
};

using namespace std::string_view_literals;

// Signatures long enough that a palette or a bank spelling one by chance is
// not worth keeping apart.
constexpr Signature kSignatures[] = {
    {0, "\x89PNG\r\n\x1A\n"sv, PlainKind::Picture, "PNG"},
    {0, "GIF87a"sv, PlainKind::Picture, "GIF"},
    {0, "GIF89a"sv, PlainKind::Picture, "GIF"},
    {0, "\xFF\xD8\xFF"sv, PlainKind::Picture, "JPEG"},
    {0, "II*\0"sv, PlainKind::Picture, "TIFF"},
    {0, "MM\0*"sv, PlainKind::Picture, "TIFF"},
    {0, "8BPS"sv, PlainKind::Picture, "PSD"},
    {0, "gimp xcf"sv, PlainKind::Picture, "XCF"},
    {8, "WEBP"sv, PlainKind::Picture, "WebP"},
    {0, "\x8AMNG\r\n\x1A\n"sv, PlainKind::Picture, "MNG"},
    {0, "PK\x03\x04"sv, PlainKind::Archive, "zip"},
    {0, "PK\x05\x06"sv, PlainKind::Archive, "zip"},
    {0, "\x1F\x8B\x08"sv, PlainKind::Archive, "gzip"},
    {0, "BZh"sv, PlainKind::Archive, "bzip2"},  // then the block size, 1 to 9
    {0, "\xFD" "7zXZ\0"sv, PlainKind::Archive, "xz"},
    {0, "7z\xBC\xAF\x27\x1C"sv, PlainKind::Archive, "7z"},
    {0, "\x28\xB5\x2F\xFD"sv, PlainKind::Archive, "zstd"},
    {0, "Rar!\x1A\x07"sv, PlainKind::Archive, "RAR"},
    {257, "ustar"sv, PlainKind::Archive, "tar"},
    {0, "%PDF-"sv, PlainKind::Archive, "PDF"},
    {0, "\x7F" "ELF"sv, PlainKind::Archive, "ELF"},
};

// A BMP file's header: "BM", four reserved zero bytes at 6, and the pixels
// after the 14-byte file header and a header of at least 12 bytes.
bool IsBmpHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    if (bytes[6] != 0 || bytes[7] != 0 || bytes[8] != 0 || bytes[9] != 0) return false;
    // Little-endian: 36 00 00 00 in hex is 54. The top byte is widened to unsigned before its
    // shift, as a value of 128 or more would otherwise reach the sign bit of an int.
    const std::uint32_t pixelsAt = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | static_cast<std::uint32_t>(bytes[13]) << 24;
    return pixelsAt >= 26;
}

bool StartsWith(std::span<const std::uint8_t> bytes, const Signature& signature)
{
    // Keeps the comparison inside the bytes: the tar mark at 257 needs at least 262 of them, so
    // with fewer it cannot match.
    if (bytes.size() < signature.offset + signature.bytes.size()) return false;
    // The pattern's chars are made unsigned first; where char is signed, 0x89 would be negative
    // and never equal the byte.
    return std::equal(signature.bytes.begin(), signature.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(signature.offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The length of the UTF-8 sequence starting at `at`, or 0 when it is not well formed.
std::size_t Utf8SequenceLength(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint8_t lead = bytes[at];
    std::size_t length = 0;
    // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF. Those,
    // stray continuation bytes and plain ASCII all give 0, so the caller must take ASCII before
    // asking.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    // A sequence cut off by the end of the bytes is refused, which also keeps the loop below in
    // range.
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((bytes[at + i] & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

namespace {

bool IsAsciiText(std::uint32_t c)
{
    // Zero bytes and the other control characters are left out on purpose: they are what tells
    // binary data, and UTF-16 read as single bytes, from text.
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Not a text character for IsAsciiText, so padding has to be cut off before decoding; a ^Z in the
// middle still makes the bytes no text.
constexpr std::uint8_t kDosEnd = 0x1A;  // ^Z

// Writes one to four bytes by the size of `c`: U+20AC takes three, E2 82 AC. It does not check for
// surrogates; DecodeUtf16 has joined or refused them by then.
void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> DecodeUtf8(std::span<const std::uint8_t> bytes)
{
    // A byte-order mark is dropped, not returned. Bytes that are only the mark give an empty
    // string, which DecodeText turns into no text.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes = bytes.subspan(3);
    for (std::size_t at = 0; at < bytes.size();) {
        if (IsAsciiText(bytes[at])) {
            ++at;
            continue;
        }
        // A control character that IsAsciiText refused also arrives here and gets length 0, so it
        // ends the decoding as a broken sequence does.
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) return std::nullopt;
        at += length;
    }
    return std::string(bytes.begin(), bytes.end());
}

// UTF-16 in the given byte order; `asciiOnly` for text without a byte-order
// mark, which is taken for UTF-16 only when every character is ASCII (binary
// data rarely looks like that, while it often pairs into other characters).
std::optional<std::string> DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian, bool asciiOnly)
{
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string out;
    // One byte a unit is exact for ASCII; other characters take more and the string grows.
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        return bigEndian ? (bytes[2 * i] << 8 | bytes[2 * i + 1]) : (bytes[2 * i + 1] << 8 | bytes[2 * i]);
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = unit(i);
        if (c < 0x80) {
            if (!IsAsciiText(c)) return std::nullopt;
        } else if (asciiOnly) {
            return std::nullopt;
        } else if (c >= 0xD800 && c < 0xDC00) {
            // A high surrogate must be followed by a low one, so one in the last unit is an error
            // and not a read past the end.
            if (i + 1 == units) return std::nullopt;
            // Advancing `i` here uses up the low half, so the loop does not meet it again as a
            // lone surrogate.
            const std::uint32_t low = unit(++i);
            if (low < 0xDC00 || low >= 0xE000) return std::nullopt;
            // Ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        } else if (c >= 0xDC00 && c < 0xE000) {
            return std::nullopt;
        } else if (c < 0xA0) {
            return std::nullopt;  // C1 control characters
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

namespace {

// The bytes without the ^Z padding at their end: single bytes, and in
// UTF-16 (`unit` 2) also ^Z characters of two bytes in the text's order.
std::span<const std::uint8_t> WithoutDosPadding(std::span<const std::uint8_t> bytes, int unit, bool bigEndian)
{
    // Each pass drops one or two bytes or returns, so the loop ends. In little-endian UTF-16, 41
    // 00 1A 00 1A first loses the odd last byte, then the pair 1A 00, and leaves 41 00.
    for (;;) {
        const std::size_t n = bytes.size();
        if (n == 0) return bytes;
        const bool endsInPad = bytes[n - 1] == kDosEnd;
        // In UTF-16 a single byte goes when the length is odd, which makes it even again for the
        // decoder, or when two padding bytes stand together. That second case takes the unit 1A1A
        // for padding and not for a character.
        if (unit == 1 || (n % 2 == 1 && endsInPad) || (n >= 2 && endsInPad && bytes[n - 2] == kDosEnd)) {
            if (!endsInPad) return bytes;
            bytes = bytes.first(n - 1);
        } else if (n >= 2 && bytes[n - 2 + (bigEndian ? 1 : 0)] == kDosEnd && bytes[n - 1 - (bigEndian ? 1 : 0)] == 0) {
            bytes = bytes.first(n - 2);
        } else {
            return bytes;
        }
    }
}

}  // namespace

std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes)
{
    std::optional<std::string> text;
    // A byte-order mark settles the encoding: if the rest does not decode, no other encoding is
    // tried.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text = DecodeUtf16(WithoutDosPadding(bytes.subspan(2), 2, false), false, false);
    } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        text = DecodeUtf16(WithoutDosPadding(bytes.subspan(2), 2, true), true, false);
    } else {
        // UTF-8 goes first, and ASCII text in UTF-16 falls through it because of its zero bytes.
        // The bytes are trimmed anew for each attempt, since what counts as padding depends on the
        // encoding.
        text = DecodeUtf8(WithoutDosPadding(bytes, 1, false));
        // The ASCII limit also picks the byte order: 41 00 42 00 is "AB" here, while the other
        // order would read U+4100 and fail.
        if (!text) text = DecodeUtf16(WithoutDosPadding(bytes, 2, false), false, true);
        if (!text) text = DecodeUtf16(WithoutDosPadding(bytes, 2, true), true, true);
    }
    // Empty input, or input of nothing but a mark or padding, is not counted as text.
    if (text && text->empty()) return std::nullopt;
    return text;
}

bool IsText(std::span<const std::uint8_t> bytes)
{
    return DecodeText(bytes).has_value();
}

PlainKindFound RecognisePlainKind(std::span<const std::uint8_t> bytes)
{
    // Signatures come before the text test because some, such as "%PDF-", are themselves readable
    // and such a file may be ASCII throughout. The first match wins.
    for (const Signature& signature : kSignatures)
        if (StartsWith(bytes, signature)) return {signature.kind, signature.name};
    if (IsBmpHeader(bytes)) return {PlainKind::Picture, "BMP"};
    if (IsText(bytes)) return {PlainKind::Text, ""};
    return {};
}

FileKind KindByName(std::string_view name)
{
    const std::string extension = files::LowerExtension(name);
    if (extension == "gcb") return FileKind::Palette;
    if (extension == "cbb") return FileKind::Bank;
    return FileKind::Unknown;
}

bool IsRecoveryCopy(std::string_view name, std::span<const std::uint8_t> firstBytes)
{
    // A palette or bank extension outranks the recovery signature, so such a file is judged as
    // what its name says even when its bytes begin with that signature.
    if (KindByName(name) != FileKind::Unknown) return false;
    // The extension is enough by itself; the bytes are not looked at.
    if (files::LowerExtension(name) == "recovery") return true;
    return firstBytes.size() >= kRecoverySignature.size() &&
           std::equal(kRecoverySignature.begin(), kRecoverySignature.end(), firstBytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

FileKindVerdict PlainlySomethingElse(FileKind kind, std::span<const std::uint8_t> bytes)
{
    // The kind the size suggested is kept in the verdict even when the file is refused, so a
    // message can say what it was taken for.
    const PlainKindFound found = RecognisePlainKind(bytes);
    switch (found.kind) {
    case PlainKind::Text: return {kind, FileRefusal::Text, {}, 0, 0};
    case PlainKind::Picture: return {kind, FileRefusal::Picture, found.name, 0, 0};
    case PlainKind::Archive: return {kind, FileRefusal::Archive, found.name, 0, 0};
    case PlainKind::Unknown: break;
    }
    return {kind, FileRefusal::None, {}, 0, 0};
}

namespace {

// A PNG by its header: the size and colour type say bank, sheet or refusal.
FileKindVerdict TellPng(std::uint64_t size, std::span<const std::uint8_t> bytes)
{
    // The file's full size is tested before its header, so a PNG over the limit is refused
    // whatever its header says.
    if (size > kPngInputLimit) return {FileKind::Png, FileRefusal::PngTooLarge, {}, 0, 0};
    const std::optional<PngHeader> header = ReadPngHeader(bytes);
    // The signature, IHDR's length and type, its 13 bytes and its CRC.
    constexpr std::uint64_t kThroughHeader = 8 + 8 + 13 + 4;
    // These parts add up to 33 bytes. A shorter file is reported as cut off, and one long enough
    // but with no readable header as having none.
    if (!header && size < kThroughHeader) return {FileKind::Png, FileRefusal::PngTooShort, {}, 0, 0};
    if (!header) return {FileKind::Png, FileRefusal::PngNoHeader, {}, 0, 0};
    const std::uint32_t width = header->width;
    const std::uint32_t height = header->height;
    // The colour type is tested before the size, so a 128x128 PNG in true colour is refused as not
    // indexed. From here on the verdict carries the width and height for the message.
    if (!header->indexed()) return {FileKind::Png, FileRefusal::PngNotIndexed, {}, width, height};
    if (width == static_cast<std::uint32_t>(kSheetWidth) && height == static_cast<std::uint32_t>(kSheetHeight))
        return {FileKind::PngSheet, FileRefusal::None, {}, width, height};
    if (width == static_cast<std::uint32_t>(kBankSide) && height == static_cast<std::uint32_t>(kBankSide))
        return {FileKind::PngBank, FileRefusal::None, {}, width, height};
    return {FileKind::Png, FileRefusal::PngWrongSize, {}, width, height};
}

}  // namespace

FileKindVerdict TellFileKind(std::string_view name, std::uint64_t size, std::span<const std::uint8_t> firstBytes)
{
    // Only the bytes the file has, and no more than the rule looks at.
    firstBytes = firstBytes.first(static_cast<std::size_t>(
        std::min<std::uint64_t>({firstBytes.size(), size, static_cast<std::uint64_t>(kFileKindBytes)})));
    // Content outranks the name here: a PNG called .gcb or .cbb is still handled as a PNG.
    if (HasPngSignature(firstBytes)) return TellPng(size, firstBytes);
    if (IsRecoveryCopy(name, firstBytes)) return {FileKind::RecoveryCopy, FileRefusal::None, {}, 0, 0};

    const FileKind named = KindByName(name);
    // A matching name needs at least the full size, while a file without one needs exactly that
    // size. So 600 bytes named .gcb are a palette, 600 bytes under an unrelated name are nothing,
    // and 512 are a palette by size.
    const bool palette = named == FileKind::Palette ? size >= kGcbFileBytes : named == FileKind::Unknown && size == kGcbFileBytes;
    const bool bank = named == FileKind::Bank ? size >= kCbbFileBytes : named == FileKind::Unknown && size == kCbbFileBytes;
    if (!palette && !bank) {
        // The name does not give way to the size: a .cbb file of 512 bytes is a short bank, not a
        // palette.
        if (named != FileKind::Unknown) return {named, FileRefusal::NamedButShort, {}, 0, 0};
        const PlainKindFound found = RecognisePlainKind(firstBytes);
        // A BMP gets its own refusal; other recognised kinds share the one for an unfitting size.
        // The name is compared as a string view because comparing the pointers would not compare
        // the letters.
        if (found.kind == PlainKind::Picture && std::string_view(found.name) == "BMP")
            return {FileKind::Unknown, FileRefusal::Bitmap, {}, 0, 0};
        return {FileKind::Unknown, FileRefusal::NoKindOfSize, {}, 0, 0};
    }
    // Palette and bank cannot both hold, as a file has one extension and the two exact sizes
    // differ.
    const FileKind kind = palette ? FileKind::Palette : FileKind::Bank;
    // Taken by its size alone, it must not be plainly something else.
    if (named == FileKind::Unknown) return PlainlySomethingElse(kind, firstBytes);
    // With the right name and enough bytes the content is not questioned, even if it happens to
    // read as text.
    return {kind, FileRefusal::None, {}, 0, 0};
}

}  // namespace formats
