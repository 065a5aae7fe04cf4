// A picture cut into unique tiles and a map: each 8x8 block read as eight
// 64-bit rows, its palette row checked for all eight pixels of a row at once,
// and its values looked up, as they are and mirrored, in a hash table of the
// tiles found so far.

#include "convert/MapPictures.h"

#include "formats/Conversions.h"

#include "formats/InputError.h"
#include "formats/PaletteFormats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace convert {

using namespace formats;

namespace {

using Row8 = std::uint64_t;  // eight values, the leftmost in the lowest address
using TileRows = std::array<Row8, kTileSide>;

// Multiplying a byte by this copies it into all eight bytes of a row: 0x20 becomes
// 0x2020202020202020. A byte cannot carry into its neighbour.
constexpr Row8 kOnes = 0x0101010101010101u;
constexpr std::size_t kTileValues = kTileSide * kTileSide;

// Reversing the bytes of a row reverses its pixels, since each is one byte: 1 2 3 4 5 6 7 8
// becomes 8 7 6 5 4 3 2 1.
TileRows Mirrored(TileRows tile)
{
    for (Row8& row : tile) row = __builtin_bswap64(row);
    return tile;
}

// The order of the rows is reversed and each row is kept. Applied to a mirrored tile, it gives the
// tile turned by 180 degrees.
TileRows UpsideDown(TileRows tile)
{
    std::reverse(tile.begin(), tile.end());
    return tile;
}

std::uint64_t HashOf(const TileRows& tile)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15u;
    for (const Row8 row : tile) {
        // Multiplying after each row makes the order of the rows count, so a tile and its
        // upside-down form generally hash differently. The shift brings high bits down, because
        // the table picks its slot from the low ones. Equal hashes do no harm: Find compares the
        // tiles themselves.
        hash = (hash ^ row) * 0xBF58476D1CE4E5B9u;
        hash ^= hash >> 31;
    }
    return hash;
}

// The unique tiles found so far, in the order found, and an open-addressing
// table of their places by their values.
class TileSet {
public:
    // The place of the tile with these values, or -1.
    int Find(const TileRows& tile) const
    {
        // Walks from the tile's own slot until it meets the tile or an empty slot, whose -1 is
        // then the answer. The walk ends because Add keeps at least half of the slots empty.
        for (std::size_t slot = HashOf(tile) & mask_;; slot = (slot + 1) & mask_) {
            const int place = slots_[slot];
            if (place < 0 || tiles_[static_cast<std::size_t>(place)] == tile) return place;
        }
    }

    // Adds a tile that Find does not find; gives its place.
    int Add(const TileRows& tile)
    {
        // Keeps the table at most half full: with 1024 slots, the 513th tile makes it grow. This
        // must happen before push_back, since Grow enters everything in tiles_ and the new tile
        // would otherwise be entered twice.
        if (2 * (tiles_.size() + 1) > slots_.size()) Grow();
        const int place = static_cast<int>(tiles_.size());
        tiles_.push_back(tile);
        Place(tile, place);
        return place;
    }

    const std::vector<TileRows>& tiles() const { return tiles_; }

private:
    // Compares nothing, so it must be given a tile that is not yet in the table, and the table
    // must have an empty slot.
    void Place(const TileRows& tile, int place)
    {
        std::size_t slot = HashOf(tile) & mask_;
        while (slots_[slot] >= 0) slot = (slot + 1) & mask_;
        slots_[slot] = place;
    }

    void Grow()
    {
        // Doubling keeps the size a power of two, which the mask depends on. The slots are cleared
        // and filled anew because a tile's slot changes with the mask; its place in tiles_ does
        // not, so places handed out earlier stay valid.
        slots_.assign(2 * slots_.size(), -1);
        mask_ = slots_.size() - 1;
        for (std::size_t i = 0; i < tiles_.size(); ++i) Place(tiles_[i], static_cast<int>(i));
    }

    std::vector<TileRows> tiles_;
    std::vector<int> slots_ = std::vector<int>(1024, -1);
    // One less than the number of slots, so that `& mask_` wraps a slot number round.
    std::size_t mask_ = 1023;
};

// Given in pixels, so that it can be found in the picture: cell (3, 2) is the block at (24, 16).
std::string BlockPlace(int cx, int cy)
{
    return "block at (" + std::to_string(8 * cx) + ", " + std::to_string(8 * cy) + ")";
}

// "rows 0 and 2", "rows 0, 2 and 5": the palette rows of a block's indices.
std::string RowsOf(const TileRows& block, int colours)
{
    // Needs the indices as they were in the picture, before the row is masked off: with 16 colours
    // a row, index 35 belongs to row 2. CutPicture calls this when the rows differ, so the list
    // has at least two entries.
    std::array<bool, 256> used{};
    for (const Row8 row : block)
        for (int x = 0; x < kTileSide; ++x)
            used[static_cast<std::size_t>((row >> (8 * x) & 0xFF) / static_cast<unsigned>(colours))] = true;
    std::vector<int> rows;
    for (int r = 0; r < 256; ++r)
        if (used[static_cast<std::size_t>(r)]) rows.push_back(r);
    std::string text = "rows ";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
    return text;
}

// The tiles in a layout, from number 0 to the highest; values the layout's
// bits cannot hold are refused, listed by tile number.
std::vector<std::uint8_t> TilesInLayout(const std::vector<BankPixels>& banks, int tiles, TileLayout layout)
{
    WidePixels wide;
    for (std::size_t b = 0; b < banks.size(); ++b) {
        // The last bank counts only up to the highest tile: of 300 tiles, bank 1 has 44.
        const int count = std::min(kBankTiles, tiles - kBankTiles * static_cast<int>(b));
        const WidePixels found = FindWidePixels(layout, banks[b].data(), kBankSide, count);
        wide.count += found.count;
        for (WidePixel pixel : found.first) {
            if (wide.first.size() == 5) break;
            // FindWidePixels sees one bank at a time, so its tile numbers are moved to count from
            // the first bank: tile 7 of bank 1 is tile 263.
            pixel.tile += kBankTiles * static_cast<int>(b);
            wide.first.push_back(pixel);
        }
    }
    // Thrown after all banks are searched, so the count covers every tile, though five pixels at
    // most are listed.
    if (wide.count > 0) throw InputError("tile " + std::to_string(wide.first[0].tile), DescribeWidePixels(wide, layout));

    const std::size_t bankBytes = TileRangeBytes(layout, kBankTiles);
    // cbb is written in whole banks, while other layouts end right after the last tile; that is
    // why the last range below can be shorter than a bank.
    const std::size_t bytes = layout == TileLayout::Cbb ? bankBytes * banks.size()
                                                        : LayoutInfo(layout).tileBytes * static_cast<std::size_t>(tiles);
    std::vector<std::uint8_t> out(bytes, 0);
    for (std::size_t b = 0; b < banks.size(); ++b) {
        const int count = std::min(kBankTiles, tiles - kBankTiles * static_cast<int>(b));
        const std::span<std::uint8_t> range(out.data() + b * bankBytes, std::min(bankBytes, out.size() - b * bankBytes));
        EncodeTiles(layout, banks[b].data(), kBankSide, count, range);
    }
    return out;
}

}  // namespace

// The numbers come in ascending order, leaving out those the format refuses in a cell. There may
// be fewer than `count`; the caller has to compare.
std::vector<int> TileNumbers(MapFormat format, std::size_t count)
{
    const MapFormatInfo& info = MapFormatOf(format);
    std::vector<int> numbers;
    // Bounded by the format's own range, as `count` may be far more than it can number.
    numbers.reserve(std::min<std::size_t>(count, static_cast<std::size_t>(info.highestTile - info.lowestTile + 1)));
    MapCell cell;
    for (int n = info.lowestTile; n <= info.highestTile && numbers.size() < count; ++n) {
        cell.tile = n;
        if (!WhyCellRefused(format, cell)) numbers.push_back(n);
    }
    return numbers;
}

// Expects sides that are multiples of 8, which MapFromPng checks. Until all blocks are read, a
// cell's `tile` is a place in the set; only then is it known how many tile numbers are needed, and
// the places are replaced.
CutMap CutPicture(const IndexedImage& image, MapFormat format)
{
    const MapFormatInfo& info = MapFormatOf(format);
    CutMap cut;
    cut.width = image.width / kTileSide;
    cut.height = image.height / kTileSide;
    cut.cells.resize(static_cast<std::size_t>(cut.width) * static_cast<std::size_t>(cut.height));

    // Bits of a value above those of a palette row's colours.
    const Row8 rowBits = kOnes * static_cast<Row8>(~(info.colours - 1) & 0xFF);
    const bool rows = info.rows > 1;
    TileSet set;
    for (int cy = 0; cy < cut.height; ++cy) {
        const std::uint8_t* top =
            image.pixels.data() + static_cast<std::size_t>(cy) * kTileSide * static_cast<std::size_t>(image.width);
        for (int cx = 0; cx < cut.width; ++cx) {
            MapCell& cell = cut.cells[static_cast<std::size_t>(cy * cut.width + cx)];
            TileRows block;
            for (int y = 0; y < kTileSide; ++y)
                std::memcpy(&block[static_cast<std::size_t>(y)], top + y * image.width + cx * kTileSide, sizeof(Row8));
            if (rows) {
                // Every index's bits above the row's colours as the first pixel's.
                const Row8 first = kOnes * (block[0] & rowBits & 0xFF);
                // Compares the row part of eight pixels at once. With 16 colours rowBits is 0xF0
                // in each byte: 0x23 and 0x2F both leave 0x20 and may share a block, while 0x31
                // leaves 0x30 and is refused. This works because a row's colours are a power of
                // two.
                if (!std::all_of(block.begin(), block.end(), [&](Row8 row) { return (row & rowBits) == first; }))
                    throw InputError(BlockPlace(cx, cy), "uses colours of " + RowsOf(block, info.colours) + "; " +
                                                             info.name + " takes a block's colours from one palette row of " +
                                                             std::to_string(info.colours));
                cell.row = static_cast<int>((first & 0xFF) / static_cast<unsigned>(info.colours));
                // An index can reach 255, beyond the format's rows: with 8 rows of 16 colours,
                // index 0x90 is row 9.
                if (cell.row >= info.rows)
                    throw InputError(BlockPlace(cx, cy),
                                     "uses colours of row " + std::to_string(cell.row) + " (indices " +
                                         std::to_string(cell.row * info.colours) + "-" +
                                         std::to_string(cell.row * info.colours + info.colours - 1) + "); " + info.name +
                                         " has palette rows 0-" + std::to_string(info.rows - 1));
                // The area's first cell has even coordinates, (4, 2) for cell (5, 3). It comes
                // earlier in reading order or is this very cell, so its row is already set.
                if (format == MapFormat::Nes) {
                    const std::size_t area = NesAreaCell(cut.width, cx, cy);
                    const int areaRow = cut.cells[area].row;
                    if (cell.row != areaRow)
                        throw InputError(BlockPlace(cx, cy),
                                         "uses colours of row " + std::to_string(cell.row) + ", but the " +
                                             BlockPlace(cx & ~1, cy & ~1) + " of its 16x16 area uses row " +
                                             std::to_string(areaRow) + "; nes gives each 16x16 area one palette row");
                }
                // Without the row, blocks that differ only in palette row share one tile; the cell
                // keeps the row. This follows the checks because their messages need the full
                // indices.
                for (Row8& row : block) row &= ~rowBits;
            }
            int place = set.Find(block);
            if (place < 0 && info.flips) {
                const TileRows mirrored = Mirrored(block);
                // A flip undoes itself: if the mirrored block equals a stored tile, drawing that
                // tile mirrored gives the block back. An unflipped match was tried first, so flags
                // are set only where they are needed.
                if ((place = set.Find(mirrored)) >= 0) {
                    cell.hflip = true;
                } else if ((place = set.Find(UpsideDown(block))) >= 0) {
                    cell.vflip = true;
                } else if ((place = set.Find(UpsideDown(mirrored))) >= 0) {
                    cell.hflip = cell.vflip = true;
                }
            }
            cell.tile = place >= 0 ? place : set.Add(block);
        }
    }

    const std::vector<TileRows>& tiles = set.tiles();
    cut.numbers = TileNumbers(format, tiles.size());
    if (cut.numbers.size() < tiles.size())
        throw InputError("tiles", "needs " + std::to_string(tiles.size()) + " unique tiles; " + info.name + " holds " +
                                      std::to_string(cut.numbers.size()));
    // Place k becomes the k-th usable number, which differs from k where the format's numbers
    // start above 0 or skip some.
    for (MapCell& cell : cut.cells) cell.tile = cut.numbers[static_cast<std::size_t>(cell.tile)];
    cut.tiles.resize(tiles.size() * kTileValues);
    // The rows are copied out as they were copied in, so the bytes are in pixel order again, 64 to
    // a tile, whatever the machine's byte order.
    std::memcpy(cut.tiles.data(), tiles.data(), cut.tiles.size());
    return cut;
}

std::vector<BankPixels> BanksOfTiles(const CutMap& cut)
{
    // The numbers ascend, so the last one decides how many banks there are. Numbers that no tile
    // uses stay zero.
    std::vector<BankPixels> banks(cut.numbers.empty() ? 0 : static_cast<std::size_t>(cut.numbers.back() / kBankTiles + 1),
                                  BankPixels{});
    for (std::size_t k = 0; k < cut.numbers.size(); ++k) {
        const int number = cut.numbers[k];
        // Tile number 300 goes to bank 1 as its tile 44. `k` finds the pixels in cut.tiles,
        // `number` where they belong.
        std::uint8_t* bank = banks[static_cast<std::size_t>(number / kBankTiles)].data();
        for (int y = 0; y < kTileSide; ++y)
            std::memcpy(TileRowOf(bank, kBankSide, number % kBankTiles, y),
                        &cut.tiles[k * kTileValues + static_cast<std::size_t>(y) * kTileSide], kTileSide);
    }
    return banks;
}

MapOutputs MapFromPng(std::span<const std::uint8_t> png, MapFormat format, std::optional<TileLayout> layout, bool round)
{
    const std::optional<PngHeader> header = ReadPngHeader(png);
    if (!header) {
        if (!HasPngSignature(png)) throw InputError("byte 0", "not a PNG file");
        throw InputError("IHDR", "no image header");
    }
    // Another colour type is refused as the PNG reader refuses it, which it
    // does before it looks at the size.
    if (!header->indexed()) ReadIndexedPng(png, 0, 0);
    const std::string pixels = std::to_string(header->width) + "x" + std::to_string(header->height) + " pixels";
    if (header->width % kTileSide != 0 || header->height % kTileSide != 0)
        throw InputError("size", pixels + "; a map's picture is whole cells of 8x8 pixels");
    const int width = static_cast<int>(header->width / kTileSide), height = static_cast<int>(header->height / kTileSide);
    // The size is judged from the header alone, before the pixels are decoded, so an oversized
    // picture costs little.
    if (const std::optional<std::string> why = WhyMapSizeRefused(format, width, height))
        throw InputError("size", pixels + ", " + std::to_string(width) + "x" + std::to_string(height) + " cells: " + *why);

    const IndexedImage image = ReadIndexedPng(png, width * kTileSide, height * kTileSide);
    RequireIndicesInPalette(image, 0, 0, image.width, image.height);
    const CutMap cut = CutPicture(image, format);

    MapOutputs out;
    out.map.assign(MapRangeBytes(format, width, height), 0);
    out.attributes.assign(MapAttributeBytes(format, width, height), 0);
    EncodeMap(format, cut.cells, width, height, out.map, out.attributes);
    out.palette = PngPaletteAsGcb(image, round);
    // The position in `alpha` is the palette index: 0 is listed as transparent, 1 to 254 as partly
    // so, and 255 is left out.
    for (std::size_t i = 0; i < image.alpha.size(); ++i)
        if (image.alpha[i] != 255) (image.alpha[i] == 0 ? out.transparent : out.partly).push_back(static_cast<int>(i));

    const std::vector<BankPixels> banks = BanksOfTiles(cut);
    if (layout) {
        // The file begins at tile 0, so its length follows from the highest number, not from how
        // many tiles are in use; the gaps are written as zeros.
        out.tiles.push_back(TilesInLayout(banks, cut.numbers.back() + 1, *layout));
        return out;
    }
    // One file for each bank, in order from bank 0, as PngToMap pairs them with the names given.
    for (const BankPixels& bank : banks) {
        CbbImage cbb;
        EncodeCbbPixels(bank.data(), kBankSide, cbb);
        out.tiles.emplace_back(cbb.begin(), cbb.end());
    }
    return out;
}

}  // namespace convert
