// What a file plainly is: text by every byte, pictures and archives by their
// signatures. A bank or a palette may hold any bytes, so each rule must hold
// at its exact edge: one byte either side decides whether a file is refused.

#include "FileKinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using formats::PlainKind;
using namespace std::string_view_literals;

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(FileKinds, TextIsPrintableAsciiLineEndsOrWellFormedUtf8)
{
    const struct {
        std::string_view bytes;
        bool text;
    } cases[] = {
        {"palette 1\n"sv, true},
        {"\t\r\n\f"sv, true},
        {" ~"sv, true},                     // 0x20 and 0x7E, the ends of printable ASCII
        {""sv, false},                      // nothing is no text
        {"a\x7F"sv, false},                 // DEL is a control byte
        {"a\x1F"sv, false},
        {"a\x0B"sv, false},                 // vertical tab
        {"a\0b"sv, false},
        {"\xC3\xA9"sv, true},               // two bytes
        {"\xE3\x83\x91"sv, true},           // three
        {"\xF0\x9F\x8E\xA8"sv, true},       // four
        {"\xC3"sv, false},                  // cut short at the end
        {"\xE3\x83"sv, false},
        {"\xC3\x41"sv, false},              // a lead without its continuation
        {"\x80"sv, false},                  // a continuation without its lead
        {"\xC0\x80"sv, false},              // leads that only make overlong forms
        {"\xC1\xBF"sv, false},
        {"\xF5\x80\x80\x80"sv, false},      // beyond U+10FFFF
        {"\xFF"sv, false},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = Bytes(c.bytes);
        EXPECT_EQ(formats::IsText(bytes), c.text) << testing::PrintToString(bytes);
        EXPECT_EQ(formats::RecognisePlainKind(bytes).kind == PlainKind::Text, c.text) << testing::PrintToString(bytes);
    }
}

// Each signature, at its offset in a file of binary bytes, names its kind;
// the same file with any one byte of the signature changed is nothing plain.
TEST(FileKinds, EverySignatureIsToldWholeAndOnlyWhole)
{
    const struct {
        std::size_t offset;
        std::string_view signature;
        PlainKind kind;
        const char* name;
    } cases[] = {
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
        {0, "BZh9"sv, PlainKind::Archive, "bzip2"},
        {0, "\xFD" "7zXZ\0"sv, PlainKind::Archive, "xz"},
        {0, "7z\xBC\xAF\x27\x1C"sv, PlainKind::Archive, "7z"},
        {0, "\x28\xB5\x2F\xFD"sv, PlainKind::Archive, "zstd"},
        {0, "Rar!\x1A\x07"sv, PlainKind::Archive, "RAR"},
        {257, "ustar"sv, PlainKind::Archive, "tar"},
        {0, "%PDF-"sv, PlainKind::Archive, "PDF"},
        {0, "\x7F" "ELF"sv, PlainKind::Archive, "ELF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A palette's size of bytes that are no text (0x01 is a control byte).
        std::vector<std::uint8_t> file(512, 0x01);
        std::copy(c.signature.begin(), c.signature.end(), file.begin() + static_cast<std::ptrdiff_t>(c.offset));
        const formats::PlainKindFound found = formats::RecognisePlainKind(file);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(std::string(found.name), c.name);
        for (std::size_t i = 0; i < c.signature.size(); ++i) {
            std::vector<std::uint8_t> changed = file;
            changed[c.offset + i] ^= 0x20;
            const formats::PlainKindFound other = formats::RecognisePlainKind(changed);
            EXPECT_EQ(other.kind, PlainKind::Unknown) << "byte " << i << " changed: " << other.name;
        }
        // Cut short inside the signature, it is not told either.
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(c.offset + c.signature.size() - 1));
        EXPECT_NE(formats::RecognisePlainKind(cut).name, std::string_view(c.name));
    }
}

// A BMP is told by its header's shape, not by "BM" alone: two bytes that a
// bank may well start with.
TEST(FileKinds, BmpNeedsItsWholeFileHeader)
{
    std::vector<std::uint8_t> bmp(512, 0x01);
    const std::uint8_t header[] = {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0};
    std::copy(std::begin(header), std::end(header), bmp.begin());
    EXPECT_EQ(formats::RecognisePlainKind(bmp).kind, PlainKind::Picture);
    EXPECT_EQ(std::string(formats::RecognisePlainKind(bmp).name), "BMP");
    for (const std::size_t at : {std::size_t{6}, std::size_t{9}}) {
        std::vector<std::uint8_t> reserved = bmp;
        reserved[at] = 1;
        EXPECT_EQ(formats::RecognisePlainKind(reserved).kind, PlainKind::Unknown) << "reserved byte " << at;
    }
    std::vector<std::uint8_t> early = bmp;
    early[10] = 25;  // pixels inside the headers
    EXPECT_EQ(formats::RecognisePlainKind(early).kind, PlainKind::Unknown);
}

}  // namespace
