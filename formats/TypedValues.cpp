/*
 * Compares two names byte by byte, ignoring case.
 */
#include "formats/TypedValues.h"

#include <algorithm>
#include <cctype>

namespace formats {

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // A plain negative char would lie outside what tolower accepts, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace formats
