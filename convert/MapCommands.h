#pragma once
// The commands on tilemaps: a map drawn with its tiles and palette into an
// indexed PNG (map-to-png), and an indexed PNG cut into unique tiles, a map
// and a palette (png-to-map).

#include "convert/CommandFiles.h"

namespace convert {

void MapToPng(const CommandLine& line, const Context& context);
void PngToMap(const CommandLine& line, const Context& context);

}  // namespace convert
