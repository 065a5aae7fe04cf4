#pragma once
// What a user types to name a format or a place in a file, read alike by the
// editor and the converter: names in any case, numbers in decimal or in
// hexadecimal after 0x.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace formats {

// Whether `a` and `b` are the same name, letters in any case (ASCII).
bool SameName(std::string_view a, std::string_view b);

// The number `text` holds whole, in decimal, or in hexadecimal after 0x or 0X
// when `hexAllowed`; nothing for other text, an empty one, or one too big for
// `Number`.
template <typename Number>
std::optional<Number> ReadNumber(std::string_view text, bool hexAllowed)
{
    const bool hex = hexAllowed && (text.starts_with("0x") || text.starts_with("0X"));
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    Number value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
    if (begin == end || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A byte offset into a file: decimal, or hexadecimal after 0x.
inline std::optional<std::uint64_t> ReadByteOffset(std::string_view text)
{
    return ReadNumber<std::uint64_t>(text, true);
}

}  // namespace formats
