#pragma once
// What a file plainly is by its content, whatever its name: text, or a picture
// or an archive by its signature. A file that is plainly one of these is never
// taken as a bank or a palette, whose bytes can be anything.

#include <cstdint>
#include <span>

namespace formats {

enum class PlainKind { Unknown, Text, Picture, Archive };

struct PlainKindFound {
    PlainKind kind = PlainKind::Unknown;
    const char* name = "";  // "PNG", "zip", ...; empty for text and for none
};

// True when every byte is printable ASCII, a tab, a line end or a form feed,
// or part of a well-formed UTF-8 sequence: no NUL, no other control byte.
// Empty content is no text.
bool IsText(std::span<const std::uint8_t> bytes);

// The picture or archive whose signature starts `bytes`, else text when IsText,
// else Unknown.
PlainKindFound RecognisePlainKind(std::span<const std::uint8_t> bytes);

}  // namespace formats
