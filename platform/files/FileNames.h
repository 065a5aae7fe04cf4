#pragma once
// A file name's extension, the one rule for the editor and the converter: the
// part of the last path component after its last dot ("cbb" for hero.CBB;
// "" for hero, hero. and a dot in a folder's name such as my.dir/hero).

#include <string>
#include <string_view>

namespace files {

// The extension in lower case; "" for a name without one.
std::string LowerExtension(std::string_view path);

// `path` with its extension replaced by `extension` (given with its dot,
// ".CBB"), or with `extension` added when it has none.
std::string WithExtension(std::string_view path, std::string_view extension);

}  // namespace files
