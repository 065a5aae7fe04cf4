/*
 * Works on the text of a path alone and never touches the file system; both public functions take
 * the dot from one helper, so they agree on where an extension starts.
 */
#include "platform/files/FileNames.h"

#include <algorithm>
#include <cctype>

namespace files {

namespace {

// The dot that starts the extension of the last component, or npos.
std::size_t ExtensionDot(std::string_view path)
{
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::string_view::npos;
    return dot;
}

}  // namespace

std::string LowerExtension(std::string_view path)
{
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos) return {};
    std::string extension(path.substr(dot + 1));
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string WithExtension(std::string_view path, std::string_view extension)
{
    const std::size_t dot = ExtensionDot(path);
    // Without an extension, npos makes substr keep the whole path.
    return std::string(path.substr(0, dot)) + std::string(extension);
}

}  // namespace files
