#pragma once
// What a file plainly is by its content, whatever its name: text, or a picture
// or an archive by its signature. A file that is plainly one of these is never
// taken as a bank or a palette, whose bytes can be anything. And which kind a
// file coming into the editor is (TellFileKind): the one rule, by its name,
// size and first bytes.

#include "formats/CbbFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace formats {

enum class PlainKind { Unknown, Text, Picture, Archive };

struct PlainKindFound {
    PlainKind kind = PlainKind::Unknown;
    const char* name = "";  // "PNG", "zip", ...; empty for text and for none
};

// The text of `bytes` as UTF-8 without a byte-order mark, when they are text
// in an encoding text files come in: UTF-8 with or without a byte-order mark;
// UTF-16 little- or big-endian with one, or without one when every character
// is ASCII. A run of ^Z (0x1A) at the end, as DOS programs pad a file, is
// dropped. Text is printable characters, tabs, line ends and form feeds: no
// NUL, DEL or other control character. nullopt for anything else, and for
// content with no character.
std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes);

// Whether DecodeText takes the bytes for text.
bool IsText(std::span<const std::uint8_t> bytes);

// The picture or archive whose signature starts `bytes`, else text when IsText,
// else Unknown.
PlainKindFound RecognisePlainKind(std::span<const std::uint8_t> bytes);

// The first bytes of every recovery copy (its format: work/RecoveryFormat.h).
constexpr std::string_view kRecoverySignature{"PIXORIA RECOVERY"};

// How many of a file's first bytes TellFileKind looks at: a bank's worth, as
// content taken by its size alone is checked whole for text.
constexpr std::size_t kFileKindBytes = kCbbFileBytes;

// What a file is taken as.
enum class FileKind {
    Unknown,       // nothing the editor takes; always refused
    Bank,          // a CBB file: its first 16384 bytes
    Palette,       // a GCB file: its first 512 bytes
    Png,           // a PNG refused before its size made it a bank or a sheet
    PngBank,       // an indexed PNG of 128x128: one bank
    PngSheet,      // an indexed PNG of 512x256: all eight banks
    RecoveryCopy,  // the whole work; its own reader checks the rest
};

// Why a file is refused; the editor words each.
enum class FileRefusal {
    None,
    NamedButShort,  // named .cbb or .gcb, shorter than its kind
    NoKindOfSize,   // neither a bank's nor a palette's size, and no kind's name
    Bitmap,         // a BMP of no kind's size
    Text,           // content of a bank's or a palette's size that is plainly text,
    Picture,        // a picture (plainName)
    Archive,        // or an archive (plainName)
    PngTooLarge,    // more than kPngInputLimit bytes
    PngTooShort,    // ends before its header chunk
    PngNoHeader,    // no IHDR after the signature
    PngNotIndexed,  // not indexed colour
    PngWrongSize,   // neither 128x128 nor 512x256 (width, height)
};

struct FileKindVerdict {
    FileKind kind = FileKind::Unknown;  // what the file is tried as, refused or not
    FileRefusal refusal = FileRefusal::None;
    std::string_view plainName;  // Picture and Archive: "GIF", "zip", ...
    std::uint32_t width = 0;     // a PNG's size, from its header
    std::uint32_t height = 0;

    bool ok() const { return refusal == FileRefusal::None; }
    friend bool operator==(const FileKindVerdict&, const FileKindVerdict&) = default;
};

// The kind a name says by itself, in any case: Bank for .cbb, Palette for
// .gcb, otherwise Unknown.
FileKind KindByName(std::string_view name);

// Whether a file is a recovery copy: not named .cbb or .gcb, and named
// .recovery or starting with kRecoverySignature.
bool IsRecoveryCopy(std::string_view name, std::span<const std::uint8_t> firstBytes);

// Which kind the file `name` (its name, or its path) of `size` bytes is, from
// `firstBytes`, its first min(size, kFileKindBytes) bytes (more are ignored),
// in this order:
//   - the PNG signature makes it a PNG, whatever its name: one of more than
//     kPngInputLimit bytes is refused, and one is taken by its header alone
//     only when indexed and of 128x128 (a bank) or 512x256 (a sheet);
//   - a recovery copy (IsRecoveryCopy);
//   - a .gcb name of 512 bytes or more is a palette, a .cbb name of 16384
//     or more a bank, and shorter ones are refused;
//   - without such a name, content of exactly 512 bytes is a palette and of
//     16384 a bank, unless it is plainly text, a picture or an archive
//     (RecognisePlainKind over all of it);
//   - anything else is refused, a BMP by a reason of its own.
// Pure: no file is touched, and the same arguments give the same verdict.
FileKindVerdict TellFileKind(std::string_view name, std::uint64_t size, std::span<const std::uint8_t> firstBytes);

// Tried as `kind`, content that is plainly text, a picture or an archive is
// refused as such; other content is not refused.
FileKindVerdict PlainlySomethingElse(FileKind kind, std::span<const std::uint8_t> bytes);

}  // namespace formats
