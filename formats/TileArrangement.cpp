/*
 * Converts between the tile order of a file and the places of tiles in a bank 16 tiles wide, and
 * names the arrangements that do so. BankTileOf and FileTileAt are the two directions of one
 * mapping. Decoding and encoding go through a scratch bank in plain row order, so the layout
 * codecs need to know nothing of sprites. Names, summaries and lookups by number come from one
 * table, built on first use and constant afterwards.
 */
#include "formats/TileArrangement.h"

#include "formats/CbbFormat.h"
#include "formats/TypedValues.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <vector>

namespace formats {

namespace {

constexpr int kSide = kBankSide;
constexpr std::string_view kSpritePrefix = "sprite:";
constexpr std::string_view kColumnsSuffix = "columns";
// The highest number is that of 8x8 in columns: 256 + 64 + 8 * 7 + 7 = 383.
constexpr int kCodes = 256 + 128;  // every number an arrangement has is below this

// The named arrangements, then one row for every other shape, with the
// texts those rows point to.
struct ArrangementTable {
    std::deque<std::string> texts;  // a deque keeps each text where it is as rows are added
    std::vector<TileArrangementInfo> rows;
    std::array<int, kCodes> rowOfCode{};  // -1 for a number that names none
};

// The pointer returned stays valid as long as the table's texts do, since adding to the end of a
// deque moves no element. In a vector, growth would move short strings and leave the rows with
// dangling pointers.
const char* Kept(ArrangementTable& table, std::string text)
{
    return table.texts.emplace_back(std::move(text)).c_str();
}

ArrangementTable MakeTable()
{
    ArrangementTable table;
    table.rowOfCode.fill(-1);
    table.rows = {
        {TileArrangement::Rows, "rows", "tile n at column n % 16, row n / 16"},
        {TileArrangement::Sprites8x16, "8x16",
         "tiles 2s, 2s+1 make sprite s (top, bottom); 16 sprites a row; as sprite:1x2"},
        {TileArrangement::Sprites16x16, "16x16",
         "tiles 4s..4s+3 make sprite s (top left, top right, bottom left, bottom right); 8 sprites a row; as sprite:2x2"},
    };
    // The named rows are entered first, so that the loops below find their shapes taken and don't
    // list them again under a sprite: name.
    for (std::size_t row = 0; row < table.rows.size(); ++row)
        table.rowOfCode[static_cast<std::size_t>(static_cast<int>(table.rows[row].arrangement))] = static_cast<int>(row);
    for (int width = 1; width <= TileArrangement::kMaxSpriteSide; ++width)
        for (int height = 1; height <= TileArrangement::kMaxSpriteSide; ++height)
            for (const bool columns : {false, true}) {
                // Sprite always gives a value here, because both loops stay within 1 to
                // kMaxSpriteSide.
                const TileArrangement shape = *TileArrangement::Sprite(width, height, columns);
                int& row = table.rowOfCode[static_cast<std::size_t>(static_cast<int>(shape))];
                // A 1x5 sprite in columns has the same number as 1x5 in rows, which was added just
                // before it. 2x2 in columns has its own number, 329, and so gets a row beside
                // 16x16.
                if (row >= 0) continue;  // named, or a sprite of one order listed already
                const std::string per = std::to_string(width * height);
                std::string name(kSpritePrefix);
                name.append(std::to_string(width)).append("x").append(std::to_string(height));
                if (columns) name.append(":").append(kColumnsSuffix);
                // For 3x2 this reads "tiles 6s..6s+5 make sprite s, 3 by 2 tiles in rows; 5
                // sprites a row, 8 rows: 240 tiles".
                std::string summary = "tiles ";
                summary.append(per).append("s..").append(per).append("s+").append(std::to_string(width * height - 1));
                summary.append(" make sprite s, ").append(std::to_string(width)).append(" by ").append(std::to_string(height));
                summary.append(columns ? " tiles in columns; " : " tiles in rows; ");
                summary.append(std::to_string(shape.spritesAcross())).append(" sprites a row, ");
                summary.append(std::to_string(shape.spriteRows())).append(" rows: ");
                summary.append(std::to_string(shape.bankTiles())).append(" tiles");
                // `row` refers into rowOfCode, so this records the index that the push_back below
                // fills; the size must be read before that.
                row = static_cast<int>(table.rows.size());
                table.rows.push_back({shape, Kept(table, name), Kept(table, summary)});
            }
    return table;
}

const ArrangementTable& Table()
{
    static const ArrangementTable table = MakeTable();
    return table;
}

// Must equal the number of rows listed at the start of MakeTable, as TileArrangements() returns
// that many from the front.
constexpr std::size_t kNamedArrangements = 3;

// Reads the digits of a sprite's side; nothing for no digits or another
// character, 99 for more digits than a side has.
std::optional<int> ReadSide(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // 99 is outside 1-8, so "sprite:100x2" gets the message about the size and not the one about
    // the form. It also keeps long digit strings away from the number conversion.
    if (text.size() > 2) return 99;
    return ReadNumber<int>(text, false);
}

// The arrangement of `name`, or why there is none ("" for a name of no form).
struct ReadName {
    std::optional<TileArrangement> arrangement;
    std::string why;
};

ReadName ReadArrangementName(std::string_view name)
{
    for (const TileArrangementInfo& info : TileArrangements())
        if (SameName(name, info.name)) return {info.arrangement, {}};
    // An empty `why` marks a name of no known form, for which WhyNoArrangement lists the forms.
    // Past this point each failure has its own reason.
    if (name.size() < kSpritePrefix.size() || !SameName(name.substr(0, kSpritePrefix.size()), kSpritePrefix)) return {};
    std::string_view shape = name.substr(kSpritePrefix.size());
    std::optional<std::string_view> order;
    // Splits at the first colon, so in "3x2:columns:x" the order is "columns:x", which is refused
    // below.
    if (const std::size_t colon = shape.find(':'); colon != std::string_view::npos) {
        order = shape.substr(colon + 1);
        shape = shape.substr(0, colon);
    }
    const std::size_t x = shape.find_first_of("xX");
    const std::optional<int> width = x == std::string_view::npos ? std::nullopt : ReadSide(shape.substr(0, x));
    const std::optional<int> height = x == std::string_view::npos ? std::nullopt : ReadSide(shape.substr(x + 1));
    if (!width || !height) return {std::nullopt, "sprite:WxH takes a width and a height in tiles, as sprite:3x2"};
    // Any suffix counts as columns for now and is checked only after the size, so a name wrong in
    // both is reported for its size.
    const std::optional<TileArrangement> sprite = TileArrangement::Sprite(*width, *height, order.has_value());
    if (!sprite) return {std::nullopt, "a sprite is 1 to 8 tiles wide and 1 to 8 high"};
    if (order && !SameName(*order, kColumnsSuffix)) return {std::nullopt, "only :columns may follow sprite:WxH"};
    return {sprite, {}};
}

// Copies the 8x8 tile at bank tile `from` of `source` to bank tile `to` of `target`.
void CopyTile(const std::uint8_t* source, std::ptrdiff_t sourceStride, int from, std::uint8_t* target,
              std::ptrdiff_t targetStride, int to)
{
    // Bank tile 37 is column 5, row 2, so its pixels start at x = 40, y = 16.
    const std::uint8_t* in = source + (8 * (from / 16)) * sourceStride + 8 * (from % 16);
    std::uint8_t* out = target + (8 * (to / 16)) * targetStride + 8 * (to % 16);
    for (int y = 0; y < 8; ++y) std::memcpy(out + y * targetStride, in + y * sourceStride, 8);
}

}  // namespace

std::span<const TileArrangementInfo> TileArrangements()
{
    return std::span(Table().rows).first(kNamedArrangements);
}

std::span<const TileArrangementInfo> AllTileArrangements()
{
    return Table().rows;
}

const TileArrangementInfo& ArrangementInfo(TileArrangement arrangement)
{
    const ArrangementTable& table = Table();
    // The number of every arrangement has a row, since MakeTable goes through all shapes; the -1
    // entries belong to numbers that no arrangement returns.
    return table.rows[static_cast<std::size_t>(table.rowOfCode[static_cast<std::size_t>(static_cast<int>(arrangement))])];
}

const char* ArrangementName(TileArrangement arrangement)
{
    return ArrangementInfo(arrangement).name;
}

std::optional<TileArrangement> TileArrangementFromName(std::string_view name)
{
    return ReadArrangementName(name).arrangement;
}

std::string WhyNoArrangement(std::string_view name, std::string_view shown)
{
    const ReadName read = ReadArrangementName(name);
    if (read.arrangement) return {};
    if (read.why.empty()) return "unknown arrangement " + std::string(shown) + " (" + ArrangementForms() + ")";
    return "arrangement " + std::string(shown) + ": " + read.why;
}

std::string ArrangementForms()
{
    std::string forms;
    for (const TileArrangementInfo& info : TileArrangements()) forms += std::string(info.name) + ", ";
    return forms + "sprite:WxH, sprite:WxH:columns";
}

int BankTileOf(TileArrangement arrangement, int n)
{
    const int width = arrangement.width();
    const int height = arrangement.height();
    // In sprite:3x2, tile 33 is part 3 of sprite 5, at column 0, row 1 of the sprite. With 5
    // sprites across, sprite 5 starts the second sprite row, so the bank tile is 0 + 16 * (2 * 1 +
    // 1) = 48. In columns, part 3 is at column 1, row 1, which gives 49.
    const int sprite = n / (width * height);
    const int part = n % (width * height);
    const int column = arrangement.columns() ? part / height : part % width;
    const int row = arrangement.columns() ? part % height : part / width;
    const int across = arrangement.spritesAcross();
    return width * (sprite % across) + column + 16 * (height * (sprite / across) + row);
}

std::optional<int> FileTileAt(TileArrangement arrangement, int bankTile)
{
    const int width = arrangement.width();
    const int height = arrangement.height();
    const int spriteColumn = (bankTile % 16) / width;
    const int spriteRow = (bankTile / 16) / height;
    // With 3x2, tile column 15 gives sprite column 5, but only 0 to 4 exist, so the bank tile
    // holds no file tile.
    if (spriteColumn >= arrangement.spritesAcross() || spriteRow >= arrangement.spriteRows()) return std::nullopt;
    const int column = (bankTile % 16) % width;
    const int row = (bankTile / 16) % height;
    // Undoes the split in BankTileOf: in sprite:3x2, bank tile 48 is part 3 of the sprite at
    // column 0, row 1, so the file tile is (1 * 5 + 0) * 6 + 3 = 33.
    const int part = arrangement.columns() ? column * height + row : row * width + column;
    return (spriteRow * arrangement.spritesAcross() + spriteColumn) * width * height + part;
}

void DecodeArrangedTiles(TileLayout layout, TileArrangement arrangement, std::span<const std::uint8_t> bytes, int tiles,
                         std::uint8_t* pixels, std::ptrdiff_t stride)
{
    if (arrangement == TileArrangement::Rows) {
        DecodeTiles(layout, bytes, tiles, pixels, stride);
        return;
    }
    // Holds the tiles in plain rows, where tile n is at bank tile n, before they are moved to
    // their places.
    std::array<std::uint8_t, kSide * kSide> inRows;
    DecodeTiles(layout, bytes, tiles, inRows.data(), kSide);
    // The sprites may leave bank tiles uncovered, so the whole bank is cleared first. Each row is
    // cleared on its own, which leaves any bytes between kSide and the stride untouched.
    for (int y = 0; y < kSide; ++y) std::memset(pixels + y * stride, 0, kSide);
    // Without this limit, tile 240 of sprite:3x2 would go to bank tile 256, below the bank.
    const int placed = std::min(tiles, arrangement.bankTiles());
    for (int n = 0; n < placed; ++n) CopyTile(inRows.data(), kSide, n, pixels, stride, BankTileOf(arrangement, n));
}

void BankInFileOrder(TileArrangement arrangement, const std::uint8_t* pixels, std::ptrdiff_t stride, std::uint8_t* out)
{
    // `out` is a packed bank of kSide * kSide bytes. Clearing it gives the tiles from bankTiles()
    // on their zeros, as the loop doesn't reach them.
    std::memset(out, 0, kSide * kSide);
    for (int n = 0; n < arrangement.bankTiles(); ++n) CopyTile(pixels, stride, BankTileOf(arrangement, n), out, kSide, n);
}

void EncodeArrangedTiles(TileLayout layout, TileArrangement arrangement, const std::uint8_t* pixels,
                         std::ptrdiff_t stride, int tiles, std::span<std::uint8_t> bytes)
{
    if (arrangement == TileArrangement::Rows) {
        EncodeTiles(layout, pixels, stride, tiles, bytes);
        return;
    }
    std::array<std::uint8_t, kSide * kSide> inRows;
    // Gathers the tiles into file order first, so that EncodeTiles can take them as plain rows.
    // Pixels beside or below the sprites are not carried over.
    BankInFileOrder(arrangement, pixels, stride, inRows.data());
    EncodeTiles(layout, inRows.data(), kSide, tiles, bytes);
}

}  // namespace formats
