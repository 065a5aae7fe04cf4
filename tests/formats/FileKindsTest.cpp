// What a file plainly is: text by every byte, pictures and archives by their
// signatures. A bank or a palette may hold any bytes, so each rule must hold
// at its exact edge: one byte either side decides whether a file is refused.
// And which kind a file coming into the editor is: names, sizes and first
// bytes, in the order the rule checks them.

#include "formats/CbbFormat.h"
#include "formats/FileKinds.h"
#include "formats/GcbFormat.h"
#include "formats/IndexedPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using formats::FileKind;
using formats::FileRefusal;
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

// The first bytes of a tar member's header, as GNU tar ("ustar  \0") and
// POSIX tar ("ustar\0" "00") write it for a file notes.txt: the magic lies at 257.
std::string TarHeaderStart(std::string_view magic)
{
    std::string header = "notes.txt";
    header.resize(100, '\0');
    header += "0000644\0" "0000000\0" "0000000\0" "00000000016\0" "15311203651\0" "011437\0 " "0"sv;
    header.resize(257, '\0');  // the linked name, empty
    return header + std::string(magic);
}

// Pictures and archives as real programs write them (ImageMagick, gzip,
// bzip2, xz, zstd, zip, tar, Ghostscript, the linker; 7z, RAR and XCF as
// their formats lay out a header): a file's first bytes, and where in them
// the format's own magic number lies. At the start of a file of binary bytes
// each is told as its kind and name; with any byte of its magic changed, or
// cut short inside it, it is not.
TEST(FileKinds, RealFilesAreToldByTheirMagicAndOnlyByAllOfIt)
{
    const std::string gnuTar = TarHeaderStart("ustar  \0"sv);
    const std::string posixTar = TarHeaderStart("ustar\0" "00"sv);
    const struct {
        const char* what;
        std::string_view start;
        std::size_t magicAt;
        std::size_t magicBytes;
        PlainKind kind;
        std::string_view name;
    } cases[] = {
        {"PNG", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv, 0, 8, PlainKind::Picture, "PNG"},
        {"GIF 89a", "GIF89a\x08\0\x08\0\xF0\0\0\xFF"sv, 0, 6, PlainKind::Picture, "GIF"},
        {"GIF 87a", "GIF87a\x08\0\x08\0\xF0\0\0\xFF"sv, 0, 6, PlainKind::Picture, "GIF"},
        {"JPEG (JFIF)", "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0"sv, 0, 3, PlainKind::Picture, "JPEG"},
        {"TIFF, little-endian", "II*\0\x88\x01\0\0\xFF\xFF"sv, 0, 4, PlainKind::Picture, "TIFF"},
        {"TIFF, big-endian", "MM\0*\0\0\x01\x88\xFF\xFF"sv, 0, 4, PlainKind::Picture, "TIFF"},
        {"Photoshop", "8BPS\0\x01\0\0\0\0\0\0\0\x03"sv, 0, 4, PlainKind::Picture, "PSD"},
        {"GIMP", "gimp xcf v011\0\0\0\0\x08"sv, 0, 8, PlainKind::Picture, "XCF"},
        // RIFF is the container WAV and AVI share too; WEBP at 8 is what tells it.
        {"WebP", "RIFF<\0\0\0WEBPVP8 0\0\0\0"sv, 8, 4, PlainKind::Picture, "WebP"},
        {"MNG", "\x8AMNG\r\n\x1A\n\0\0\0\x1CMHDR"sv, 0, 8, PlainKind::Picture, "MNG"},
        {"BMP", "BM\xF6\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"sv, 0, 2, PlainKind::Picture, "BMP"},
        {"zip", "PK\x03\x04\x0A\0\0\0\0\0\xE3\x51"sv, 0, 4, PlainKind::Archive, "zip"},
        {"empty zip", "PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv, 0, 4, PlainKind::Archive, "zip"},
        // Two bytes of magic and the one method there is, deflate (8).
        {"gzip", "\x1F\x8B\x08\x08\xA9\x07\x25\x6B\0\x03notes."sv, 0, 3, PlainKind::Archive, "gzip"},
        {"bzip2, default blocks", "BZh91AY&SYG1=C"sv, 0, 3, PlainKind::Archive, "bzip2"},
        {"bzip2, -1 blocks", "BZh11AY&SYG1=C"sv, 0, 3, PlainKind::Archive, "bzip2"},
        {"xz", "\xFD" "7zXZ\0\0\x04\xE6\xD6\xB4\x46"sv, 0, 6, PlainKind::Archive, "xz"},
        {"7z", "7z\xBC\xAF\x27\x1C\0\x04"sv, 0, 6, PlainKind::Archive, "7z"},
        {"zstd", "\x28\xB5\x2F\xFD\x24\x0E\x71\0"sv, 0, 4, PlainKind::Archive, "zstd"},
        // RAR 4 and RAR 5 share the first six bytes of their markers.
        {"RAR 4", "Rar!\x1A\x07\0\xCF\x90\x73"sv, 0, 6, PlainKind::Archive, "RAR"},
        {"RAR 5", "Rar!\x1A\x07\x01\0\x33\x92"sv, 0, 6, PlainKind::Archive, "RAR"},
        {"GNU tar", gnuTar, 257, 5, PlainKind::Archive, "tar"},
        {"POSIX tar", posixTar, 257, 5, PlainKind::Archive, "tar"},
        {"PDF", "%PDF-1.7\n%\xC7\xEC\x8F\xA2\n"sv, 0, 5, PlainKind::Archive, "PDF"},
        {"ELF program", "\x7F" "ELF\x02\x01\x01\0\0\0\0\0"sv, 0, 4, PlainKind::Archive, "ELF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A palette's size of bytes that are no text (0x01 is a control byte).
        std::vector<std::uint8_t> file(512, 0x01);
        std::copy(c.start.begin(), c.start.end(), file.begin());
        const formats::PlainKindFound found = formats::RecognisePlainKind(file);
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.name, c.name);
        for (std::size_t i = c.magicAt; i < c.magicAt + c.magicBytes; ++i) {
            std::vector<std::uint8_t> changed = file;
            changed[i] ^= 0x20;
            const formats::PlainKindFound other = formats::RecognisePlainKind(changed);
            EXPECT_EQ(other.kind, PlainKind::Unknown) << "byte " << i << " changed: " << other.name;
        }
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(c.magicAt + c.magicBytes - 1));
        EXPECT_NE(formats::RecognisePlainKind(cut).name, c.name);
        // Of a palette's size and without a kind's name, it is refused as what
        // it is (a PNG is told by its header instead: below).
        if (c.name != "PNG") {
            EXPECT_EQ(formats::TellFileKind("download", file.size(), file),
                      (formats::FileKindVerdict{FileKind::Palette,
                                                c.kind == PlainKind::Picture ? FileRefusal::Picture : FileRefusal::Archive,
                                                c.name, 0, 0}));
        }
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

// `size` bytes that are no text and no signature, or `head` and such bytes after it.
std::vector<std::uint8_t> Binary(std::size_t size, std::string_view head = {})
{
    std::vector<std::uint8_t> bytes(size, 0x01);
    std::copy(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(head.size(), size)), bytes.begin());
    return bytes;
}

std::vector<std::uint8_t> TextOf(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size, 'a');
    for (std::size_t i = 40; i < size; i += 41) bytes[i] = '\n';
    return bytes;
}

// The start of a PNG: its signature and the header chunk, as far as the rule reads.
std::vector<std::uint8_t> PngStart(std::uint32_t width, std::uint32_t height, std::uint8_t colourType)
{
    std::vector<std::uint8_t> bytes = Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv);
    for (const std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    for (const std::uint8_t b : {std::uint8_t{8}, colourType, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}}) bytes.push_back(b);
    bytes.resize(bytes.size() + 4 + 64, 0x01);  // the CRC, and what follows
    return bytes;
}

TEST(FileKinds, EveryFileIsToldByNameSizeAndFirstBytesInOrder)
{
    std::vector<std::uint8_t> bmp = Binary(1000, "BM\x36\0\0\0\0\0\0\0\x1A\0\0\0"sv);
    std::vector<std::uint8_t> tar = Binary(16384);
    std::copy_n("ustar", 5, tar.begin() + 257);
    // How every recovery copy starts: "PIXORIA RECOVERY" and its version (1, little-endian).
    const std::string_view recovery = "PIXORIA RECOVERY\x01\0\0\0"sv;
    const struct {
        const char* what;
        std::string_view name;
        std::uint64_t size;  // the bytes given are its first ones
        std::vector<std::uint8_t> bytes;
        FileKind kind;
        FileRefusal refusal;
        std::string_view plainName;
    } cases[] = {
        // A kind's name keeps it whatever the content, from its size on.
        {"a .gcb name", "x.gcb", 512, Binary(512), FileKind::Palette, FileRefusal::None, {}},
        {"a .GCB name on text, longer", "X.GCB", 600, TextOf(600), FileKind::Palette, FileRefusal::None, {}},
        {"a .gcb name one byte short", "x.gcb", 511, Binary(511), FileKind::Palette, FileRefusal::NamedButShort, {}},
        {"a .cbb name on text", "x.cbb", 16384, TextOf(16384), FileKind::Bank, FileRefusal::None, {}},
        {"a .Cbb name on an archive, longer", "x.Cbb", 20000, tar, FileKind::Bank, FileRefusal::None, {}},
        {"a .cbb name one byte short", "x.cbb", 16383, Binary(16383), FileKind::Bank, FileRefusal::NamedButShort, {}},
        {"a palette's size under a bank's name", "x.cbb", 512, Binary(512), FileKind::Bank, FileRefusal::NamedButShort, {}},
        {"a .gcb name on a short BMP", "x.gcb", 100, Binary(100, "BM\x36\0\0\0\0\0\0\0\x1A\0\0\0"sv), FileKind::Palette,
         FileRefusal::NamedButShort, {}},
        {"a .gcb name on a BMP", "x.gcb", 1000, bmp, FileKind::Palette, FileRefusal::None, {}},
        {"a .gcb name on a recovery copy's start", "x.gcb", 600, Binary(600, recovery), FileKind::Palette, FileRefusal::None, {}},
        // Without one, only exactly a kind's size, and not plainly something else.
        {"512 bytes", "colours", 512, Binary(512), FileKind::Palette, FileRefusal::None, {}},
        {"16384 bytes", "tiles.bin", 16384, Binary(16384), FileKind::Bank, FileRefusal::None, {}},
        {"a kind's name on a folder only", "my.cbb/hero", 512, Binary(512), FileKind::Palette, FileRefusal::None, {}},
        {"a kind's name before another", "hero.cbb.bak", 16384, Binary(16384), FileKind::Bank, FileRefusal::None, {}},
        {"511 bytes", "x.dat", 511, Binary(511), FileKind::Unknown, FileRefusal::NoKindOfSize, {}},
        {"16385 bytes", "x.dat", 16385, Binary(16385), FileKind::Unknown, FileRefusal::NoKindOfSize, {}},
        {"nothing", "empty", 0, {}, FileKind::Unknown, FileRefusal::NoKindOfSize, {}},
        {"text of a palette's size", "notes", 512, TextOf(512), FileKind::Palette, FileRefusal::Text, {}},
        {"text of a bank's size", "big.txt", 16384, TextOf(16384), FileKind::Bank, FileRefusal::Text, {}},
        {"a GIF of a palette's size", "anim", 512, Binary(512, "GIF89a"sv), FileKind::Palette, FileRefusal::Picture, "GIF"},
        {"a zip of a bank's size", "bundle", 16384, Binary(16384, "PK\x03\x04"sv), FileKind::Bank, FileRefusal::Archive, "zip"},
        {"a tar of a bank's size", "backup", 16384, tar, FileKind::Bank, FileRefusal::Archive, "tar"},
        {"a BMP of a palette's size", "pic.bmp", 512, Binary(512, "BM\x36\0\0\0\0\0\0\0\x1A\0\0\0"sv), FileKind::Palette,
         FileRefusal::Picture, "BMP"},
        {"a BMP of no kind's size", "pic.bmp", 1000, bmp, FileKind::Unknown, FileRefusal::Bitmap, {}},
        {"a GIF of no kind's size", "anim.gif", 1000, Binary(1000, "GIF89a"sv), FileKind::Unknown, FileRefusal::NoKindOfSize, {}},
        // A recovery copy by its name or its start, unless named as a bank or a palette.
        {"a recovery copy's start", "x.dat", 100, Binary(100, recovery), FileKind::RecoveryCopy, FileRefusal::None, {}},
        {"a .recovery name", "left.recovery", 512, Binary(512), FileKind::RecoveryCopy, FileRefusal::None, {}},
        {"a .RECOVERY name, short", "left.RECOVERY", 10, Binary(10), FileKind::RecoveryCopy, FileRefusal::None, {}},
        {"a recovery copy's start under a bank's name", "x.cbb", 16384, Binary(16384, recovery), FileKind::Bank,
         FileRefusal::None, {}},
        {"a recovery copy's start cut short", "x.dat", 15, Binary(15, recovery.substr(0, 15)), FileKind::Unknown,
         FileRefusal::NoKindOfSize, {}},
        // A PNG by its signature, before any name: taken by its header.
        {"an indexed PNG of 128x128", "a.png", 500, PngStart(128, 128, 3), FileKind::PngBank, FileRefusal::None, {}},
        {"an indexed PNG of 512x256", "sheet", 500, PngStart(512, 256, 3), FileKind::PngSheet, FileRefusal::None, {}},
        {"a PNG under a bank's name", "x.cbb", 16384, PngStart(128, 128, 3), FileKind::PngBank, FileRefusal::None, {}},
        {"a PNG under a recovery copy's name", "x.recovery", 500, PngStart(512, 256, 3), FileKind::PngSheet,
         FileRefusal::None, {}},
        {"a PNG of 256x512", "a.png", 500, PngStart(256, 512, 3), FileKind::Png, FileRefusal::PngWrongSize, {}},
        {"a PNG of 128x129", "a.png", 500, PngStart(128, 129, 3), FileKind::Png, FileRefusal::PngWrongSize, {}},
        {"a PNG of RGB", "a.png", 500, PngStart(128, 128, 2), FileKind::Png, FileRefusal::PngNotIndexed, {}},
        {"a PNG larger than read", "a.png", formats::kPngInputLimit + 1, PngStart(128, 128, 3), FileKind::Png,
         FileRefusal::PngTooLarge, {}},
        {"a PNG at the limit", "a.png", formats::kPngInputLimit, PngStart(128, 128, 3), FileKind::PngBank, FileRefusal::None,
         {}},
        {"a PNG signature alone", "a.png", 8, Binary(8, "\x89PNG\r\n\x1A\n"sv), FileKind::Png, FileRefusal::PngTooShort, {}},
        {"a PNG ending before its header's CRC", "a.png", 32, Binary(32, "\x89PNG\r\n\x1A\n"sv), FileKind::Png,
         FileRefusal::PngTooShort, {}},
        {"a PNG without IHDR first", "a.png", 33, Binary(33, "\x89PNG\r\n\x1A\n"sv), FileKind::Png, FileRefusal::PngNoHeader,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const formats::FileKindVerdict verdict = formats::TellFileKind(c.name, c.size, c.bytes);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.refusal, c.refusal);
        EXPECT_EQ(verdict.plainName, c.plainName);
        EXPECT_EQ(verdict.ok(), c.refusal == FileRefusal::None);
        if (c.kind == FileKind::PngBank || c.kind == FileKind::PngSheet || c.refusal == FileRefusal::PngWrongSize) {
            EXPECT_EQ(verdict.width, static_cast<std::uint32_t>(c.bytes[16] << 24 | c.bytes[17] << 16 | c.bytes[18] << 8 | c.bytes[19]));
            EXPECT_EQ(verdict.height, static_cast<std::uint32_t>(c.bytes[20] << 24 | c.bytes[21] << 16 | c.bytes[22] << 8 | c.bytes[23]));
        }
        // Whether the start says a recovery copy, apart from the PNG that comes first.
        EXPECT_EQ(formats::IsRecoveryCopy(c.name, c.bytes),
                  c.kind == FileKind::RecoveryCopy || std::string_view(c.what) == "a PNG under a recovery copy's name");
    }
}

// Files of each kind the editor takes, as this program writes them: the CBB
// and GCB of a drawing and its colours, indexed PNGs of a bank and of the
// sheet, and a recovery copy of version 1 (work taken from no file's range:
// "PIXORIA RECOVERY", the version, two sets of eight banks and 256 colours,
// a CRC). Each is told as its kind, by its own name or without it.
TEST(FileKinds, FilesThisProgramWritesAreToldAsTheirKind)
{
    std::vector<std::uint8_t> bank(128 * 128);
    for (std::size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<std::uint8_t>(3 * (i % 128) + i / 128);
    std::vector<std::uint8_t> cbb(kCbbFileBytes);
    EncodeCbbPixels(bank.data(), 128, std::span<std::uint8_t, kCbbFileBytes>(cbb));

    std::array<std::uint32_t, kGcbColours> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(i * 0x030507u) & 0xF8F8F8u;
    std::vector<std::uint8_t> gcb(kGcbFileBytes);
    EncodeGcbColours(colours, std::span<std::uint8_t, kGcbFileBytes>(gcb));

    const auto png = [](int width, int height) {
        formats::IndexedImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 1),
                                    std::vector<std::uint32_t>(16, 0x00FF00FF), {}};
        return formats::WriteIndexedPng(image);
    };
    const std::vector<std::uint8_t> bankPng = png(128, 128), sheetPng = png(512, 256);

    constexpr std::uint64_t kRecoveryBytes = 16 + 4 + 2 * (8 * 128 * 128 + 256 * 4) + 4;
    const std::string_view recoveryStart = "PIXORIA RECOVERY\x01\0\0\0"sv;
    std::vector<std::uint8_t> recovery(16384, 0);  // the start, then blank banks
    std::copy(recoveryStart.begin(), recoveryStart.end(), recovery.begin());

    const struct {
        const char* what;
        std::string_view name;
        std::uint64_t size;
        const std::vector<std::uint8_t>& bytes;
        formats::FileKindVerdict verdict;
    } cases[] = {
        {"a CBB", "hero.cbb", cbb.size(), cbb, {FileKind::Bank, FileRefusal::None, {}, 0, 0}},
        {"a CBB by another name", "hero.chr", cbb.size(), cbb, {FileKind::Bank, FileRefusal::None, {}, 0, 0}},
        {"a GCB", "hero.gcb", gcb.size(), gcb, {FileKind::Palette, FileRefusal::None, {}, 0, 0}},
        {"a GCB by another name", "hero.pal", gcb.size(), gcb, {FileKind::Palette, FileRefusal::None, {}, 0, 0}},
        {"a PNG of a bank", "hero.png", bankPng.size(), bankPng, {FileKind::PngBank, FileRefusal::None, {}, 128, 128}},
        {"a PNG of the sheet", "all", sheetPng.size(), sheetPng, {FileKind::PngSheet, FileRefusal::None, {}, 512, 256}},
        {"a recovery copy", "work.recovery", kRecoveryBytes, recovery, {FileKind::RecoveryCopy, FileRefusal::None, {}, 0, 0}},
        {"a recovery copy by another name", "work.bak", kRecoveryBytes, recovery,
         {FileKind::RecoveryCopy, FileRefusal::None, {}, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formats::TellFileKind(c.name, c.size, c.bytes), c.verdict);
    }
}

// The verdict reads the first min(size, kFileKindBytes) bytes and no more:
// bytes past them, given or not, change nothing.
TEST(FileKinds, OnlyTheFirstBytesCount)
{
    std::vector<std::uint8_t> text = TextOf(formats::kFileKindBytes + 100);
    text.back() = 0;  // past what is read of a bank's size
    EXPECT_EQ(formats::TellFileKind("big", formats::kFileKindBytes, text).refusal, FileRefusal::Text);
    std::vector<std::uint8_t> palette = TextOf(600);
    palette[550] = 0;  // past a palette's size
    EXPECT_EQ(formats::TellFileKind("notes", 512, palette).refusal, FileRefusal::Text);
    palette[100] = 0;
    EXPECT_EQ(formats::TellFileKind("notes", 512, palette), (formats::FileKindVerdict{FileKind::Palette, FileRefusal::None, {}, 0, 0}));
    // Fewer bytes than the size (a file cut short after its size was taken) are told as they are.
    EXPECT_EQ(formats::TellFileKind("tiles", 16384, TextOf(100)).refusal, FileRefusal::Text);
    EXPECT_EQ(formats::TellFileKind("tiles", 16384, {}).refusal, FileRefusal::None);
}

// The load window is told the kind: content is refused only when plainly something else.
TEST(FileKinds, ToldKindsRefuseOnlyWhatIsPlainlySomethingElse)
{
    const struct {
        std::vector<std::uint8_t> bytes;
        FileRefusal refusal;
        std::string_view plainName;
    } cases[] = {
        {Binary(100), FileRefusal::None, {}},
        {TextOf(100), FileRefusal::Text, {}},
        {Binary(100, "GIF89a"sv), FileRefusal::Picture, "GIF"},
        {Binary(300, "PK\x03\x04"sv), FileRefusal::Archive, "zip"},
    };
    for (const FileKind kind : {FileKind::Bank, FileKind::Palette})
        for (const auto& c : cases) {
            const formats::FileKindVerdict verdict = formats::PlainlySomethingElse(kind, c.bytes);
            EXPECT_EQ(verdict, (formats::FileKindVerdict{kind, c.refusal, c.plainName, 0, 0})) << testing::PrintToString(c.bytes);
        }
}

}  // namespace
