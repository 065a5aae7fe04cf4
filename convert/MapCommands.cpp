// The commands on tilemaps: map-to-png and png-to-map.

#include "convert/MapCommands.h"

#include "convert/MapPictures.h"
#include "convert/TileCommands.h"
#include "convert/TilePictures.h"
#include "formats/MapRender.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace convert {

using namespace formats;

namespace {

// The most CBB files a map's tiles take: index16's 65536 tiles.
constexpr std::size_t kMaxMapBanks = 256;
// gbc's two ranges in one file are read in one go, so they lie this close.
constexpr std::uint64_t kRangesApartLimit = 16u << 20;

// mapFormat may be unset, so a missing option and an unknown name are refused separately; both
// messages list the names that would do.
MapFormat MapFormatNamed(const CommandLine& line)
{
    if (!line.mapFormat) throw UsageError{line.command + " needs --map-format (" + MapFormatNames() + ")"};
    const std::optional<MapFormat> format = MapFormatFromName(*line.mapFormat);
    if (!format) throw UsageError{"unknown map format " + Printable(*line.mapFormat, 60) + " (" + MapFormatNames() + ")"};
    return *format;
}

// gbc's attribute map is a range of its own; no other format has one.
void CheckAttributeOptions(const CommandLine& line, MapFormat format)
{
    const char* name = MapFormatOf(format).name;
    const bool gbc = format == MapFormat::Gbc;
    // Given is asked rather than the value because attributesOffset is a plain number, which
    // cannot show whether the option was there.
    for (const char* option : {"--attributes", "--attributes-offset"})
        if (!gbc && line.Given(option))
            throw UsageError{std::string(option) + " is for gbc's attribute map; " + name + " keeps a cell whole in its entry"};
    if (!gbc) return;
    // png-to-map writes the attribute map as a separate output, so it needs a name for it.
    // map-to-png can also find it at a second offset in MAP, so the next check is content with
    // either option.
    if (line.command == "png-to-map" && !line.attributes)
        throw UsageError{"gbc's attribute map goes to a file of its own: give --attributes FILE"};
    if (line.command == "map-to-png" && !line.attributes && !line.Given("--attributes-offset"))
        throw UsageError{"gbc's attribute map: give --attributes FILE, or --attributes-offset N where MAP holds it"};
}

// Adds without wrapping: a sum past the largest 64-bit value becomes that value. The test
// subtracts from the maximum, so it cannot overflow itself. The result is never below `offset`,
// which lets ReadMapRanges subtract a start from an end.
std::uint64_t Sum(std::uint64_t offset, std::size_t bytes)
{
    return offset > std::numeric_limits<std::uint64_t>::max() - bytes ? std::numeric_limits<std::uint64_t>::max()
                                                                       : offset + bytes;
}

// Refuses a range that does not lie wholly in a file of `size` bytes; `what`
// names the range ("a 32x32 map of snes").
void RequireRange(std::uint64_t size, std::uint64_t offset, std::size_t bytes, const std::string& what)
{
    const std::string place = "offset " + ShownOffset(offset);
    // This test must come first: it keeps `size - offset` below from wrapping round to a huge
    // number. An offset equal to the size passes here and fails the next test, with 0 bytes from
    // there.
    if (offset > size) throw InputError(place, "past the end of the file (" + Counted(size, "byte", "bytes") + ")");
    // Compares what is left with what is needed instead of adding `bytes` to `offset`, since that
    // sum could overflow. The error carries no file name: RequireRange runs inside a `plan`, and
    // ReadInputPart names the input for what a plan throws.
    if (size - offset < bytes)
        throw InputError(place, what + " takes " + Counted(bytes, "byte", "bytes") + ", but the file holds " +
                                    std::to_string(size - offset) + " from there");
}

struct MapRanges {
    std::vector<std::uint8_t> map;
    std::vector<std::uint8_t> attributes;  // gbc's; empty for the others
};

// The map's range from MAP at --offset, and gbc's attribute map from
// --attributes or from MAP at --attributes-offset: two ranges of one file in
// one read, so that a stream serves too.
MapRanges ReadMapRanges(const CommandLine& line, MapFormat format, int width, int height, const Context& context)
{
    const std::string& name = line.files[0];
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string map = "a " + size + " map of " + MapFormatOf(format).name;
    const std::string attributes = "the " + size + " attribute map";
    const std::size_t mapBytes = MapRangeBytes(format, width, height);
    const std::size_t attributeBytes = MapAttributeBytes(format, width, height);
    MapRanges ranges;
    // No --attributes means both ranges lie in MAP; CheckAttributeOptions has already made sure
    // that --attributes-offset was given.
    if (attributeBytes > 0 && !line.attributes) {
        // The smallest span that covers both ranges, whichever comes first and even if they
        // overlap. With 1024 bytes each at 0x1000 and 0x2000, start is 0x1000 and end 0x2400, so
        // 5120 bytes are read, the gap included.
        const std::uint64_t start = std::min(line.offset, line.attributesOffset);
        const std::uint64_t end = std::max(Sum(line.offset, mapBytes), Sum(line.attributesOffset, attributeBytes));
        // Checked before reading, so that two distant offsets do not pull everything between them
        // into memory. An end that Sum capped at the maximum is caught here too when the other
        // offset is small; when both are huge, RequireRange refuses them against the file's size.
        if (end - start > kRangesApartLimit)
            throw UsageError{"--offset and --attributes-offset lie more than 16 MiB apart; give the attribute map as a "
                             "file of its own (--attributes FILE)"};
        const std::vector<std::uint8_t> bytes = ReadInputPart(
            name, context.streams, start, static_cast<std::size_t>(end - start),
            [&](std::uint64_t fileSize) {
                // Each range is checked on its own so that the message says which one falls short.
                // For a stream, fileSize counts only what it held up to `end`, which is enough
                // because neither range goes beyond that.
                RequireRange(fileSize, line.offset, mapBytes, map);
                RequireRange(fileSize, line.attributesOffset, attributeBytes, attributes);
                // Both ranges fit, and the later of their ends is `end`, so the whole span is
                // there to be read.
                return static_cast<std::size_t>(end - start);
            },
            NoticeTo(context));
        // Turns an offset in the file into a position in the bytes read, which begin at `start`.
        // With start 0x1000, file offset 0x2000 is position 0x1000.
        const auto at = [&](std::uint64_t offset) { return bytes.begin() + static_cast<std::ptrdiff_t>(offset - start); };
        ranges.map.assign(at(line.offset), at(line.offset) + static_cast<std::ptrdiff_t>(mapBytes));
        ranges.attributes.assign(at(line.attributesOffset),
                                 at(line.attributesOffset) + static_cast<std::ptrdiff_t>(attributeBytes));
        return ranges;
    }
    ranges.map = ReadInputPart(
        name, context.streams, line.offset, mapBytes,
        [&](std::uint64_t fileSize) {
            RequireRange(fileSize, line.offset, mapBytes, map);
            return mapBytes;
        },
        NoticeTo(context));
    // Here --attributes-offset counts from the start of the attribute file, not of MAP. Formats
    // whose attribute map takes no bytes skip this and leave `attributes` empty.
    if (attributeBytes > 0)
        ranges.attributes = ReadInputPart(
            *line.attributes, context.streams, line.attributesOffset, attributeBytes,
            [&](std::uint64_t fileSize) {
                RequireRange(fileSize, line.attributesOffset, attributeBytes, attributes);
                return attributeBytes;
            },
            NoticeTo(context));
    return ranges;
}

// The banks a map's tiles come from, and how many tiles from the first of
// them the files hold.
struct MapTiles {
    // Bank i holds tiles 256 * i to 256 * i + 255 of the files. The last one may be filled only in
    // part, so `held`, not the number of banks, says which tiles are real.
    std::vector<BankPixels> banks;
    int held = 0;
};

MapTiles ReadCbbTiles(const std::vector<std::string>& names, const Context& context)
{
    MapTiles tiles;
    for (const std::string& name : names) {
        tiles.banks.emplace_back();
        DecodeCbbPixels(ReadCbb(name, context), tiles.banks.back().data(), kBankSide);
    }
    // A CBB file counts as a full bank whatever is drawn in it: three files hold tiles 0 to 767.
    tiles.held = kBankTiles * static_cast<int>(tiles.banks.size());
    return tiles;
}

// Tiles 0..needed-1 of a file in a layout from --tiles-offset, or the whole
// ones it holds there when fewer; cbb takes whole banks.
MapTiles ReadLayoutTiles(const CommandLine& line, const std::string& name, TileLayout layout, int needed,
                         const Context& context)
{
    const TileLayoutInfo& info = LayoutInfo(layout);
    const bool cbb = layout == TileLayout::Cbb;
    const std::size_t bankBytes = TileRangeBytes(layout, kBankTiles);
    // Bytes for a number of tiles. cbb is rounded up to whole banks, so 300 tiles take (300 + 255)
    // / 256 = 2 banks; other layouts take just the tiles.
    const auto bytesOf = [&](int tiles) {
        return cbb ? bankBytes * static_cast<std::size_t>((tiles + kBankTiles - 1) / kBankTiles)
                   : info.tileBytes * static_cast<std::size_t>(tiles);
    };
    MapTiles tiles;
    const std::vector<std::uint8_t> bytes = ReadInputPart(
        name, context.streams, line.tilesOffset, bytesOf(needed),
        [&](std::uint64_t fileSize) {
            const std::string place = "offset " + ShownOffset(line.tilesOffset);
            if (line.tilesOffset > fileSize)
                throw InputError(place, "past the end of the file (" + Counted(fileSize, "byte", "bytes") + ")");
            const std::uint64_t left = fileSize - line.tilesOffset;
            // Whole units only. For cbb the division comes first, so that a partial bank at the
            // end is dropped before banks become tiles. With tiles of 32 bytes, 100 bytes left are
            // 3 tiles and the last 4 bytes are ignored.
            const std::uint64_t whole = cbb ? left / bankBytes * kBankTiles : left / info.tileBytes;
            // Only a file without a single whole unit fails here. One that merely holds fewer
            // tiles than needed goes on, and CheckTilesHeld then names the cell that asks too
            // much.
            if (whole == 0)
                throw InputError(place, "the file holds " + Counted(left, "byte", "bytes") + " from there, less than " +
                                            (cbb ? "a bank of cbb (" : std::string("a tile of ") + info.name + " (") +
                                            std::to_string(cbb ? bankBytes : info.tileBytes) + " bytes)");
            // The smaller number is taken in 64 bits, before the cast, so a huge file cannot
            // overflow the int. For cbb `whole` is a multiple of 256: if it covers 300 needed
            // tiles it is at least 512, so the two banks that bytesOf asks for are there. `held`
            // is set from inside the plan and is valid once ReadInputPart returns.
            tiles.held = static_cast<int>(std::min<std::uint64_t>(whole, static_cast<std::uint64_t>(needed)));
            return bytesOf(tiles.held);
        },
        NoticeTo(context));
    // Splits the bytes into banks of 256 tiles. With 300 held, the first pass decodes 256 tiles
    // and the second 44, from the shorter rest of the bytes.
    for (int first = 0; first < tiles.held; first += kBankTiles) {
        tiles.banks.emplace_back();
        const std::size_t at = bankBytes * static_cast<std::size_t>(first / kBankTiles);
        DecodeTiles(layout, std::span(bytes).subspan(at, std::min(bankBytes, bytes.size() - at)),
                    std::min(kBankTiles, tiles.held - first), tiles.banks.back().data(), kBankSide);
    }
    return tiles;
}

// Cells are stored row by row, so the remainder is the column and the quotient the row: i = 70 in
// a map 32 wide is cell (6, 2).
std::string CellPlace(std::size_t i, int width)
{
    return "cell (" + std::to_string(i % static_cast<std::size_t>(width)) + ", " +
           std::to_string(i / static_cast<std::size_t>(width)) + ")";
}

// Refuses a cell whose tile no file holds: tile N is tile 256 * first + N
// counted from the first tile of the first file.
void CheckTilesHeld(const CommandLine& line, const std::vector<MapCell>& cells, int width, const MapTiles& tiles,
                    int firstBank, std::optional<TileLayout> layout)
{
    // Runs before RenderMap is given the banks, so that each cell drawn refers to a tile that was
    // read. The first offending cell in reading order is the one reported.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int tile = cells[i].tile;
        // The map's tile numbers start at bank firstBank, while `held` counts from the first tile
        // of the first file: with --first-bank 1, tile 5 of the map is tile 261 of the files.
        const int at = kBankTiles * firstBank + tile;
        if (at < tiles.held) continue;
        const std::string first = firstBank ? " (--first-bank " + std::to_string(firstBank) + ")" : "";
        // CBB tiles may be spread over several files, so that message speaks of banks; a layout
        // has one file, so the other can give the tile's number in it and the offset it is counted
        // from.
        if (!layout)
            throw InputError(ShownInput(line.files[0]), CellPlace(i, width),
                             "tile " + std::to_string(tile) + " lies in bank " +
                                 std::to_string(BankOfMapTile(tile, firstBank)) + first + ", but " +
                                 Counted(tiles.banks.size(), "bank is", "banks are") + " given (CBB files, from bank 0)");
        throw InputError(ShownInput(line.files[0]), CellPlace(i, width),
                         "tile " + std::to_string(tile) + " is tile " + std::to_string(at) + " of " +
                             Printable(ShownInput(line.files[1])) + first + ", which holds " +
                             std::to_string(tiles.held) + " tiles of " + LayoutInfo(*layout).name + " from offset " +
                             ShownOffset(line.tilesOffset));
    }
}

}  // namespace

// The options are checked first, then the plan of all files, and only then is anything read. The
// map is decoded before the tiles because its highest tile number decides how much of a tile file
// in a layout is needed.
void MapToPng(const CommandLine& line, const Context& context)
{
    const bool inLayout = line.layout.has_value();
    if (inLayout)
        RequireFiles(line, 3, 3, "MAP TILES OUT.png with --layout: one file of tiles");
    else
        RequireFiles(line, 3, 2 + kMaxMapBanks, "MAP TILES.cbb [TILES1.cbb ...] OUT.png");
    RequireName(line.palette);
    RequireName(line.attributes);
    const MapFormat format = MapFormatNamed(line);
    const MapFormatInfo& info = MapFormatOf(format);
    const int width = line.width.value_or(info.width), height = line.height.value_or(info.height);
    if (const std::optional<std::string> why = WhyMapSizeRefused(format, width, height)) throw UsageError{*why};
    CheckAttributeOptions(line, format);
    const std::optional<TileLayout> layout = inLayout ? std::optional<TileLayout>(LayoutNamed(line)) : std::nullopt;
    if (!layout && line.Given("--tiles-offset"))
        throw UsageError{"--tiles-offset needs --layout: a CBB file holds one bank from its start"};

    // Everything between MAP and OUT.png. RequireFiles has made sure of at least three names, so
    // there is at least one tile file.
    const std::vector<std::string> tileFiles(line.files.begin() + 1, line.files.end() - 1);
    std::vector<std::string> inputs{line.files[0]};
    inputs.insert(inputs.end(), tileFiles.begin(), tileFiles.end());
    if (line.palette) inputs.push_back(*line.palette);
    if (line.attributes) inputs.push_back(*line.attributes);
    const std::vector<Target> outputs{{line.files.back(), Kind::Png}};
    CheckPlan(line, context, inputs, outputs);

    const MapRanges ranges = ReadMapRanges(line, format, width, height, context);
    const std::vector<MapCell> cells =
        FromFile(line.files[0], [&] { return DecodeMap(format, ranges.map, width, height, ranges.attributes); });
    const int firstBank = line.firstBank.value_or(0);
    int highest = 0;
    // Limits the read of a tile file in a layout to the tiles in use: with --first-bank 1 and
    // highest tile 9, that is 256 + 9 + 1 = 266 tiles. CBB files are read whole instead.
    for (const MapCell& cell : cells) highest = std::max(highest, cell.tile);
    const MapTiles tiles = layout ? ReadLayoutTiles(line, tileFiles[0], *layout, kBankTiles * firstBank + highest + 1, context)
                                  : ReadCbbTiles(tileFiles, context);
    CheckTilesHeld(line, cells, width, tiles, firstBank, layout);

    // The pointers lead into tiles.banks, which must stay unchanged until RenderMap is done.
    std::vector<const std::uint8_t*> banks;
    for (const BankPixels& bank : tiles.banks) banks.push_back(bank.data());
    // One byte a pixel: 32x32 cells make 256x256 pixels, 65536 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * kTileSide * static_cast<std::size_t>(height) * kTileSide);
    RenderMap(cells, width, height, {banks, kBankSide}, firstBank, info.colours, pixels.data(), width * kTileSide);

    // Colours for every index the format names and every one drawn.
    const int largest = std::max(info.rows * info.colours - 1, static_cast<int>(*std::max_element(pixels.begin(), pixels.end())));
    // The width of 0 is 0 bits, hence the floor of one.
    const int bits = std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(largest))));
    const Palette colours = PictureColours(line.palette, bits, context);
    Write(outputs, {PictureToPng(width * kTileSide, height * kTileSide, std::move(pixels), colours)}, context);
}

// The whole conversion is done in memory before the one Write at the end, so a picture that is
// refused leaves the outputs untouched.
void PngToMap(const CommandLine& line, const Context& context)
{
    const bool inLayout = line.layout.has_value();
    if (inLayout)
        RequireFiles(line, 4, 4, "IN.png OUT.map OUT.gcb TILES with --layout: one file of tiles");
    else
        RequireFiles(line, 4, 3 + kMaxMapBanks, "IN.png OUT.map OUT.gcb TILES.cbb [TILES1.cbb ...]");
    RequireName(line.attributes);
    const MapFormat format = MapFormatNamed(line);
    CheckAttributeOptions(line, format);
    const std::optional<TileLayout> layout = inLayout ? std::optional<TileLayout>(LayoutNamed(line)) : std::nullopt;

    const std::string& in = line.files[0];
    // The order of this list is a contract: map, attributes if asked for, palette, tiles.
    // `contents` below is filled in the same order, and a change to one needs the same change to
    // the other.
    std::vector<Target> outputs{{line.files[1], Kind::Map}};
    if (line.attributes) outputs.push_back({*line.attributes, Kind::Map});
    outputs.push_back({line.files[2], Kind::Palette, PaletteFormat::Gcb});
    for (std::size_t i = 3; i < line.files.size(); ++i) outputs.push_back({line.files[i], layout ? Kind::Tiles : Kind::Bank});
    CheckPlan(line, context, {in}, outputs);

    const std::vector<std::uint8_t> png = ReadPng(in, context);
    MapOutputs made = FromFile(in, [&] { return MapFromPng(png, format, layout, line.round); });
    if (!layout) {
        // The first three names are the picture, the map and the palette; the rest are tile files.
        const std::size_t named = line.files.size() - 3;
        if (made.tiles.size() > named)
            throw InputError(ShownInput(in), "tiles",
                             "the tiles take " + Counted(made.tiles.size(), "bank", "banks") + " (256 tiles a bank), but " +
                                 Counted(named, "CBB file is", "CBB files are") + " named for them");
        // Banks named past those the tiles take hold none.
        made.tiles.resize(named, std::vector<std::uint8_t>(kCbbFileBytes, 0));
    }
    std::vector<std::vector<std::uint8_t>> contents{std::move(made.map)};
    if (line.attributes) contents.push_back(std::move(made.attributes));
    contents.emplace_back(made.palette.begin(), made.palette.end());
    // One entry for each tile file named: the CBB banks were padded to that number above, and a
    // layout gives a single entry for its single file.
    for (std::vector<std::uint8_t>& tiles : made.tiles) contents.push_back(std::move(tiles));
    Write(outputs, std::move(contents), context);
    ReportTransparency(context, in, made.transparent, made.partly);
}

}  // namespace convert
