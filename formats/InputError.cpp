/*
 * Turns counts and outside text into short pieces of wording for messages.
 */
#include "formats/InputError.h"

namespace formats {

std::string Counted(unsigned long long count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string Printable(std::string_view text, std::size_t maxLength)
{
    std::string out;
    for (const char c : text.substr(0, maxLength)) {
        // Where char is signed, bytes from 0x80 up would otherwise compare below 0x20 and become
        // '?'.
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    if (text.size() > maxLength) out += "...";
    return out;
}

}  // namespace formats
