#pragma once
// The one way the converter reports a fault: which file, where in it, why.

#include <stdexcept>
#include <string_view>
#include <utility>
#include <string>

namespace formats {

struct InputError : std::runtime_error {
    InputError(std::string fileName, std::string placeInFile, const std::string& why)
        : std::runtime_error(why), file(std::move(fileName)), place(std::move(placeInFile))
    {
    }
    // For readers of bytes, which know the place but not the file's name.
    InputError(std::string placeInFile, const std::string& why) : InputError({}, std::move(placeInFile), why) {}

    std::string file;
    std::string place;
};

// "1 byte", "2 bytes": a count with its noun in the right number.
std::string Counted(unsigned long long count, std::string_view one, std::string_view many);

// Text from outside (file names, bits of file content) made safe for a
// one-line message: control characters become '?', and long text is cut.
std::string Printable(std::string_view text, std::size_t maxLength = 200);

}  // namespace formats
