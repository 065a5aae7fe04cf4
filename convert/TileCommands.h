#pragma once
// The commands on tiles: a bank to and from a PNG (to-png, from-png), banks
// to and from the editor's sheet (sheet, unsheet), tiles of any file in a
// layout of tile hardware (extract, insert), and the list of those layouts.

#include "convert/CommandFiles.h"
#include "formats/TileLayouts.h"

namespace convert {

// The layout that --layout names; a usage error when it names none or is
// not given.
formats::TileLayout LayoutNamed(const CommandLine& line);

// The colours of a picture of values of `bits` bits (extract --png,
// map-to-png): the palette file's (any that palette reads; its first 256
// colours, black for values it lacks), or without one a grey ramp of them.
formats::Palette PictureColours(const std::optional<std::string>& palette, int bits, const Context& context);

void ToPng(const CommandLine& line, const Context& context);
void FromPng(const CommandLine& line, const Context& context);
void Sheet(const CommandLine& line, const Context& context);
void Unsheet(const CommandLine& line, const Context& context);
void Extract(const CommandLine& line, const Context& context);
void Insert(const CommandLine& line, const Context& context);
void Layouts(const CommandLine& line, const Context& context);

}  // namespace convert
