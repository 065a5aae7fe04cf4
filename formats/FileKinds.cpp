#include "FileKinds.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace formats {

namespace {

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
    {0, "BZh9"sv, PlainKind::Archive, "bzip2"},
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
    const std::uint32_t pixelsAt = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | static_cast<std::uint32_t>(bytes[13]) << 24;
    return pixelsAt >= 26;
}

bool StartsWith(std::span<const std::uint8_t> bytes, const Signature& signature)
{
    if (bytes.size() < signature.offset + signature.bytes.size()) return false;
    return std::equal(signature.bytes.begin(), signature.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(signature.offset),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The length of the UTF-8 sequence starting at `at`, or 0 when it is not well formed.
std::size_t Utf8SequenceLength(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint8_t lead = bytes[at];
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((bytes[at + i] & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

bool IsText(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) return false;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::uint8_t byte = bytes[at];
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f') {
            ++at;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

PlainKindFound RecognisePlainKind(std::span<const std::uint8_t> bytes)
{
    for (const Signature& signature : kSignatures)
        if (StartsWith(bytes, signature)) return {signature.kind, signature.name};
    if (IsBmpHeader(bytes)) return {PlainKind::Picture, "BMP"};
    if (IsText(bytes)) return {PlainKind::Text, ""};
    return {};
}

}  // namespace formats
