#pragma once
// The commands on palettes: a palette file to another format (palette), and
// colour words at an offset of any file to and from a palette file
// (extract-palette, insert-palette).

#include "convert/CommandFiles.h"

namespace convert {

void ConvertPalette(const CommandLine& line, const Context& context);
void ExtractPalette(const CommandLine& line, const Context& context);
void InsertPalette(const CommandLine& line, const Context& context);

}  // namespace convert
