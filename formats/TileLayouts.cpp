// The tile layouts' table as the rest of the program sees it: their infos,
// names and console names, and the bytes a range of tiles takes. The codecs
// are in PortableTileCodec.cpp and TileKernels*.cpp, the choice between them
// in CodecPath.cpp.

#include "formats/TileLayouts.h"

#include "formats/CbbFormat.h"
#include "formats/TileLayoutTable.h"
#include "formats/TypedValues.h"

#include <array>
#include <string>

namespace formats {

namespace {

// The rows' infos side by side, as TileLayouts() gives them.
constexpr auto kLayouts = [] {
    std::array<TileLayoutInfo, kTileLayoutCount> infos{};
    for (std::size_t i = 0; i < kTileLayoutCount; ++i) infos[i] = kTileLayoutTable[i].info;
    return infos;
}();

// The names people search for where a layout is one console's own.
struct LayoutAlias {
    const char* name;
    TileLayout layout;
};

const LayoutAlias kAliases[] = {
    {"nes", TileLayout::TwoBitPlanes},        {"famicom", TileLayout::TwoBitPlanes},
    {"gb", TileLayout::TwoBitRows},           {"gameboy", TileLayout::TwoBitRows},
    {"gbc", TileLayout::TwoBitRows},          {"snes-2bpp", TileLayout::TwoBitRows},
    {"snes-3bpp", TileLayout::ThreeBitRows},  {"snes", TileLayout::FourBitRows},
    {"snes-4bpp", TileLayout::FourBitRows},   {"pce", TileLayout::FourBitRows},
    {"snes-8bpp", TileLayout::EightBitRows},  {"gba", TileLayout::FourBitLowFirst},
    {"gba-4bpp", TileLayout::FourBitLowFirst}, {"nds", TileLayout::FourBitLowFirst},
    {"genesis", TileLayout::FourBitHighFirst}, {"megadrive", TileLayout::FourBitHighFirst},
    {"md", TileLayout::FourBitHighFirst},     {"gba-8bpp", TileLayout::EightBit},
    {"sms", TileLayout::FourBitInterleaved},  {"gg", TileLayout::FourBitInterleaved},
};

}  // namespace

std::span<const TileLayoutInfo> TileLayouts()
{
    return kLayouts;
}

const TileLayoutInfo& LayoutInfo(TileLayout layout)
{
    return kLayouts[static_cast<std::size_t>(layout)];
}

std::optional<TileLayout> TileLayoutFromName(std::string_view name)
{
    for (const TileLayoutInfo& info : kLayouts)
        if (SameName(name, info.name)) return info.layout;
    for (const LayoutAlias& alias : kAliases)
        if (SameName(name, alias.name)) return alias.layout;
    return std::nullopt;
}

std::string LayoutAliases(TileLayout layout)
{
    std::string names;
    for (const LayoutAlias& alias : kAliases)
        if (alias.layout == layout) names += std::string(names.empty() ? "" : " ") + alias.name;
    return names;
}

std::size_t TileRangeBytes(TileLayout layout, int tiles)
{
    if (layout == TileLayout::Cbb) return kCbbFileBytes;
    return LayoutInfo(layout).tileBytes * static_cast<std::size_t>(tiles);
}

}  // namespace formats
