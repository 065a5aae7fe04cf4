#pragma once
// What a file plainly is by its content, whatever its name: text, or a picture
// or an archive by its signature. A file that is plainly one of these is never
// taken as a bank or a palette, whose bytes can be anything.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

}  // namespace formats
