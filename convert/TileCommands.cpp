// The commands on tiles: to-png, from-png, sheet, unsheet, extract, insert
// and layouts.

#include "convert/TileCommands.h"

#include "convert/TilePictures.h"
#include "formats/Conversions.h"
#include "formats/IndexedPng.h"
#include "formats/TileArrangement.h"
#include "formats/TileLayouts.h"

#include <algorithm>
#include <cstdio>

namespace convert {

using namespace formats;

// Commands that need a layout have no default to fall back on: a missing or unknown name ends in
// UsageError, and the latter lists the known names.
TileLayout LayoutNamed(const CommandLine& line)
{
    if (!line.layout) throw UsageError{line.command + " needs --layout (pixoria-convert layouts lists them)"};
    const std::optional<TileLayout> layout = TileLayoutFromName(*line.layout);
    if (!layout) {
        std::string names;
        for (const TileLayoutInfo& info : TileLayouts()) names += std::string(names.empty() ? "" : ", ") + info.name;
        throw UsageError{"unknown layout " + Printable(*line.layout, 60) + " (" + names + ")"};
    }
    return *layout;
}

// Without a palette file the picture gets a grey ramp for the layout's bit depth. With one, any
// format that detection knows will do, not just GCB.
Palette PictureColours(const std::optional<std::string>& palette, int bits, const Context& context)
{
    if (!palette) return PngColours(Palette{GreyRamp(bits), {}, {}, {}}, bits);
    const std::string& in = *palette;
    const std::vector<std::uint8_t> bytes = ReadInput(in, context.streams, kPaletteInputLimit, "a palette file is at most 1 MiB");
    // The standard stream has no file name to offer the detection, so it gets an empty one.
    return PngColours(FromFile(in, [&] {
                          return ReadPalette(bytes, DetectPaletteFormat(bytes, in == kStandardStream ? std::string() : in));
                      }),
                      bits);
}

namespace {

// The arrangement of --arrangement, and --tiles checked against the tiles
// its sprites place in a bank.
TileArrangement ArrangementNamed(const CommandLine& line)
{
    // Without the option tiles keep the bank's own order, and the check of --tiles below is not
    // reached.
    if (!line.arrangement) return TileArrangement::Rows;
    const std::optional<TileArrangement> arrangement = TileArrangementFromName(*line.arrangement);
    if (!arrangement) throw UsageError{WhyNoArrangement(*line.arrangement, Printable(*line.arrangement, 60))};
    // Tiles past the last sprite would have no place in the bank: sprite:3x2 places 240, so
    // --tiles 240 passes and 241 is refused.
    if (line.tiles && *line.tiles > arrangement->bankTiles())
        throw UsageError{"--tiles " + std::to_string(*line.tiles) + " is more than the " +
                         std::to_string(arrangement->bankTiles()) + " tiles " + ArrangementName(*arrangement) +
                         " places in a bank"};
    return *arrangement;
}

// The range of extract and insert: as PlanTileRange, with no more tiles by
// default than the arrangement places in a bank.
FileRange PlanArrangedRange(const CommandLine& line, TileLayout layout, TileArrangement arrangement,
                            std::uint64_t fileSize)
{
    FileRange range = PlanTileRange(layout, fileSize, line.offset, line.tiles);
    // An explicit --tiles is left alone, since ArrangementNamed has already held it to this limit.
    // Otherwise a planned 256 tiles shrink to 240 for sprite:3x2.
    if (!line.tiles && range.count > arrangement.bankTiles()) {
        range.count = arrangement.bankTiles();
        // Count and bytes must change together, because the reading and patching go by the bytes
        // and the coding of tiles by the count.
        range.bytes = TileRangeBytes(layout, range.count);
    }
    return range;
}

// For messages that number tiles: in a sprite order they are the file's
// numbers, not the bank's.
std::string FileOrderNote(TileArrangement arrangement)
{
    // In rows the file's numbers and the bank's are the same, so nothing needs saying.
    if (arrangement == TileArrangement::Rows) return {};
    return std::string("; tiles numbered as the file holds them (") + ArrangementInfo(arrangement).name + " order)";
}

// Empty means that all 64 pixels are index 0, whatever colour the palette gives it. Tiles lie 16
// to a row: tile 17 starts at pixel row 8 and column 8.
bool TileEmpty(const BankPixels& pixels, int n)
{
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t* row = pixels.data() + (8 * (n / 16) + y) * kBankSide + 8 * (n % 16);
        if (std::any_of(row, row + 8, [](std::uint8_t v) { return v != 0; })) return false;
    }
    return true;
}

// What insert writes: the bank's tiles in the file's order (tile n is bank
// tile BankTileOf(n)), so that every check numbers tiles as the file does.
struct InsertTiles {
    std::string source;  // the CBB or the PNG
    std::string target;
    TileArrangement arrangement;
    BankPixels pixels;   // in file order
    BankPixels bank;     // as drawn, for the bank tiles that no tile of the file takes
};

// Refuses pixels the layout cannot hold (unless --mask), listing them, and
// bank tiles that would be left out unasked: because TARGET holds fewer
// from the offset, or because they lie beside or below the sprites.
void CheckTilesFit(const CommandLine& line, TileLayout layout, const InsertTiles& tiles, const FileRange& range)
{
    const TileLayoutInfo& info = LayoutInfo(layout);
    if (!line.mask) {
        // Looks only at the tiles to be written, so wide pixels in tiles that are left out do not
        // stop the command.
        const WidePixels wide = FindWidePixels(layout, tiles.pixels.data(), kBankSide, range.count);
        if (wide.count > 0)
            throw InputError(ShownInput(tiles.source), "tile " + std::to_string(wide.first[0].tile),
                             DescribeWidePixels(wide, layout) + FileOrderNote(tiles.arrangement) + "; --mask keeps the low " +
                                 std::to_string(info.bits) + " bits");
    }
    // A stated number of tiles is taken as consent to leave out the rest, so the checks below
    // serve the default count alone.
    if (line.tiles) return;
    // These tiles have a place in the arrangement but no room in TARGET. With room for 100 of 256
    // tiles, 100 to 255 must be empty.
    for (int n = range.count; n < tiles.arrangement.bankTiles(); ++n) {
        if (!TileEmpty(tiles.pixels, n))
            throw InputError(ShownInput(tiles.source), "tile " + std::to_string(n),
                             "not empty, but " + Printable(tiles.target) + " holds only " + std::to_string(range.count) +
                                 " tiles of " + info.name + " from offset " + ShownOffset(line.offset) + "; --tiles " +
                                 std::to_string(range.count) + " leaves the rest out" + FileOrderNote(tiles.arrangement));
    }
    // For sprite:3x2 this gives 5 * 3 = 15 columns and 8 * 2 = 16 rows, so bank column 15 belongs
    // to no sprite.
    const int columns = tiles.arrangement.spritesAcross() * tiles.arrangement.width();
    const int rows = tiles.arrangement.spriteRows() * tiles.arrangement.height();
    // Runs over bank positions and reads the picture as drawn, because a tile outside the sprites
    // has no number in the file and does not occur in `pixels`.
    for (int at = 0; at < kBankTiles; ++at) {
        if (FileTileAt(tiles.arrangement, at) || TileEmpty(tiles.bank, at)) continue;
        throw InputError(ShownInput(tiles.source), "bank tile " + std::to_string(at),
                         std::string("not empty, but ") + ArrangementName(tiles.arrangement) +
                             " places tiles in bank columns 0-" + std::to_string(columns - 1) + ", rows 0-" +
                             std::to_string(rows - 1) + " only; --tiles " + std::to_string(range.count) +
                             " leaves it out");
    }
}

// A bank does not say how many of its tiles were meant: a run of empty tiles
// at its end over tiles that TARGET holds drawn is taken for tiles never
// extracted (extract --tiles N leaves the others empty), not for tiles to
// clear, unless --tiles asks for them.
void CheckNoSilentZeros(const CommandLine& line, TileLayout layout, const InsertTiles& tiles, const FileRange& range,
                        std::span<const std::uint8_t> old)
{
    if (line.tiles) return;
    // Ends up one past the last tile with a drawn pixel. If that is the whole range, there is no
    // empty run at the end and nothing to ask about.
    int drawn = range.count;
    while (drawn > 0 && TileEmpty(tiles.pixels, drawn - 1)) --drawn;
    if (drawn == range.count) return;
    BankPixels there{};
    // Decoded in plain file order, so that tile n here matches tile n of `tiles.pixels`.
    DecodeTiles(layout, old, range.count, there.data(), kBankSide);
    // Only the run at the end is compared. With 256 tiles and the last drawn one at 99, that is
    // tiles 100 to 255; empty tiles before 99 are written without a question.
    for (int n = drawn; n < range.count; ++n) {
        if (TileEmpty(there, n)) continue;
        throw InputError(ShownInput(tiles.source), "tiles " + std::to_string(drawn) + "-" + std::to_string(range.count - 1),
                         "empty in the bank, but " + Printable(tiles.target) + " holds drawn tiles there (tile " +
                             std::to_string(n) + " first); nothing written: --tiles " + std::to_string(drawn) +
                             " writes only the tiles before them, --tiles " + std::to_string(range.count) +
                             " clears them too" + FileOrderNote(tiles.arrangement));
    }
}

}  // namespace

// Draws a bank with a palette as a PNG. Nothing is written until everything is read and converted,
// so a refused tile leaves no picture behind.
void ToPng(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 3, 3, "BANK.cbb PALETTE.gcb OUT.png");
    const TileArrangement arrangement = ArrangementNamed(line);
    const std::vector<Target> outputs{{line.files[2], Kind::Png}};
    CheckPlan(line, context, {line.files[0], line.files[1]}, outputs);
    CbbImage bank = ReadCbb(line.files[0], context);
    const GcbImage palette = ReadGcb(line.files[1], context);
    if (arrangement != TileArrangement::Rows) {
        // Bank tile n goes where a sprite order puts tile n of a file, so
        // that consecutive tiles show as one sprite; tiles past those the
        // sprites hold would have no place.
        const int placed = arrangement.bankTiles();
        // The tiles are checked in the bank's own order, before they are moved.
        BankPixels drawn;
        DecodeCbbPixels(bank, drawn.data(), kBankSide);
        for (int n = placed; n < kBankTiles; ++n)
            if (!TileEmpty(drawn, n))
                throw InputError(ShownInput(line.files[0]), "tile " + std::to_string(n),
                                 std::string("not empty, but ") + ArrangementName(arrangement) + " places only " +
                                     std::to_string(placed) + " tiles");
        BankPixels shown;
        // Treats the bank as if it were a file in the Cbb layout, so that its tile n lands where
        // the arrangement puts the nth tile of a file.
        DecodeArrangedTiles(TileLayout::Cbb, arrangement, bank, placed, shown.data(), kBankSide);
        // Encoded back into `bank`, so that BankToPng below serves both the plain and the
        // rearranged case.
        EncodeCbbPixels(shown.data(), kBankSide, bank);
    }
    Write(outputs, {BankToPng(bank, palette, line.transparent)}, context);
}

// The palette file is optional, though the PNG's palette is converted either way.
void FromPng(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 2, 3, "IN.png OUT.cbb [OUT.gcb]");
    std::vector<Target> outputs{{line.files[1], Kind::Bank}};
    if (line.files.size() == 3) outputs.push_back({line.files[2], Kind::Palette, PaletteFormat::Gcb});
    CheckPlan(line, context, {line.files[0]}, outputs);
    const std::vector<std::uint8_t> png = ReadPng(line.files[0], context);
    const BankAndPalette converted = FromFile(line.files[0], [&] { return PngToBank(png, line.round); });
    // The contents must stand in the order of `outputs`: the bank first, then the palette if a
    // third name was given.
    std::vector<std::vector<std::uint8_t>> contents{{converted.bank.begin(), converted.bank.end()}};
    if (outputs.size() == 2) contents.push_back({converted.palette.begin(), converted.palette.end()});
    Write(outputs, std::move(contents), context);
    ReportTransparency(context, line.files[0], converted.transparent, converted.partly);
}

// The last name is the output and the first the palette; what lies between are the banks, in sheet
// order.
void Sheet(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 3, 2 + kMaxSheetBanks, "PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb] OUT.png");
    const std::vector<std::string> inputs(line.files.begin(), line.files.end() - 1);
    const std::vector<Target> outputs{{line.files.back(), Kind::Png}};
    CheckPlan(line, context, inputs, outputs);
    const GcbImage palette = ReadGcb(inputs[0], context);
    std::vector<CbbImage> banks;
    // Starts at 1 because inputs[0] is the palette.
    for (std::size_t i = 1; i < inputs.size(); ++i) banks.push_back(ReadCbb(inputs[i], context));
    Write(outputs, {SheetToPng(banks, palette, line.transparent)}, context);
}

// The reverse of Sheet, but with the picture first: it is the one input, and the palette and all
// banks are outputs.
void Unsheet(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 3, 2 + kMaxSheetBanks, "SHEET.png PALETTE.gcb BANK0.cbb [BANK1.cbb ... BANK7.cbb]");
    std::vector<Target> outputs{{line.files[1], Kind::Palette, PaletteFormat::Gcb}};
    for (std::size_t i = 2; i < line.files.size(); ++i) outputs.push_back({line.files[i], Kind::Bank});
    CheckPlan(line, context, {line.files[0]}, outputs);
    const std::vector<std::uint8_t> png = ReadPng(line.files[0], context);
    // The first output is the palette, so the number of banks to cut from the sheet is one less
    // than the outputs.
    const SheetBanks sheet = FromFile(line.files[0], [&] { return PngToSheet(png, outputs.size() - 1, line.round); });
    std::vector<std::vector<std::uint8_t>> contents{{sheet.palette.begin(), sheet.palette.end()}};
    // Follows the order in which the bank targets were added above, palette first.
    for (const CbbImage& bank : sheet.banks) contents.push_back({bank.begin(), bank.end()});
    Write(outputs, std::move(contents), context);
    ReportTransparency(context, line.files[0], sheet.transparent, sheet.partly);
}

// Decodes tiles from an offset of any file into a bank or, with --png, into a picture. The picture
// takes the place of OUT.cbb, which is why only INPUT is then expected.
void Extract(const CommandLine& line, const Context& context)
{
    if (line.png)
        RequireFiles(line, 1, 1, "INPUT alone with --png OUT.png");
    else
        RequireFiles(line, 2, 2, "INPUT OUT.cbb");
    RequireName(line.png);
    RequireName(line.palette);
    if (line.palette && !line.png) throw UsageError{"--palette needs --png OUT.png: a CBB holds no colours"};
    const TileLayout layout = LayoutNamed(line);
    const TileArrangement arrangement = ArrangementNamed(line);
    const std::vector<Target> outputs{line.png ? Target{*line.png, Kind::Png} : Target{line.files[1], Kind::Bank}};
    std::vector<std::string> inputs{line.files[0]};
    if (line.palette) inputs.push_back(*line.palette);
    CheckPlan(line, context, inputs, outputs);
    // Set exactly when --png is given, so it also decides below which kind of output is made. A
    // bad palette is reported before INPUT is read.
    const std::optional<Palette> colours =
        line.png ? std::optional<Palette>(PictureColours(line.palette, LayoutInfo(layout).bits, context)) : std::nullopt;
    FileRange range;
    // How many tiles there are depends on the size of the input, so the callback plans the range
    // once the size is known. The byte count passed here is for --tiles or else a whole bank, and
    // the plan may come out smaller.
    const std::vector<std::uint8_t> bytes = ReadInputPart(
        line.files[0], context.streams, line.offset, TileRangeBytes(layout, line.tiles.value_or(kBankTiles)),
        [&](std::uint64_t size) {
            range = PlanArrangedRange(line, layout, arrangement, size);
            return range.bytes;
        }, NoticeTo(context));
    BankPixels pixels;
    // Uses the `range` that the callback filled in, so it has to come after the read.
    DecodeArrangedTiles(layout, arrangement, bytes, range.count, pixels.data(), kBankSide);
    if (colours) {
        Write(outputs, {PixelsToPng(pixels, *colours)}, context);
        return;
    }
    CbbImage bank;
    EncodeCbbPixels(pixels.data(), kBankSide, bank);
    Write(outputs, {{bank.begin(), bank.end()}}, context);
}

// Encodes the tiles of a bank or picture into TARGET at an offset, leaving the rest of that file
// to PatchOutput.
void Insert(const CommandLine& line, const Context& context)
{
    if (line.png)
        RequireFiles(line, 1, 1, "TARGET alone with --png IN.png");
    else
        RequireFiles(line, 2, 2, "BANK.cbb TARGET");
    RequireName(line.png);
    const TileLayout layout = LayoutNamed(line);
    // TARGET is the last name in both forms, since with --png it is the only one.
    InsertTiles tiles{line.png ? *line.png : line.files[0], line.files.back(), ArrangementNamed(line), {}, {}};
    const std::string& target = tiles.target;
    CheckPatch(line, context, tiles.source, target, "encoded tiles");
    if (line.png) {
        const std::vector<std::uint8_t> png = ReadPng(tiles.source, context);
        tiles.bank = FromFile(tiles.source, [&] { return PngToPixels(png); });
    } else {
        DecodeCbbPixels(ReadCbb(tiles.source, context), tiles.bank.data(), kBankSide);
    }
    // Both sources arrive as drawn and are put in file order once, here. The checks and
    // EncodeTiles below therefore need no arrangement to find tile n.
    BankInFileOrder(tiles.arrangement, tiles.bank.data(), kBankSide, tiles.pixels.data());

    FileRange range;
    // Standard output has no size to plan by and no old tiles to compare, so the count defaults to
    // all that the arrangement places, and CheckNoSilentZeros has no part here.
    if (target == kStandardStream) {
        range.count = line.tiles.value_or(tiles.arrangement.bankTiles());
        range.bytes = TileRangeBytes(layout, range.count);
        CheckTilesFit(line, layout, tiles, range);
        std::vector<std::uint8_t> bytes(range.bytes, 0);
        EncodeTiles(layout, tiles.pixels.data(), kBankSide, range.count, bytes);
        WriteFiles(std::vector<OutputFile>{{target, std::move(bytes)}}, context);
        return;
    }
    // The first callback plans the range from the size of TARGET and refuses tiles that do not
    // fit. The second relies on that `range`, so they must run in this order.
    const files::PatchReport report = PatchOutput(
        target,
        [&](std::uint64_t size) {
            range = PlanArrangedRange(line, layout, tiles.arrangement, size);
            CheckTilesFit(line, layout, tiles, range);
            return files::PatchRange{range.offset, range.bytes};
        },
        [&](std::span<std::uint8_t> bytes) {
            // Must come before EncodeTiles, which overwrites in the same buffer the old tiles that
            // this check decodes.
            CheckNoSilentZeros(line, layout, tiles, range, bytes);
            EncodeTiles(layout, tiles.pixels.data(), kBankSide, range.count, bytes);
        });
    ReportPatch(report, target, context);
}

// Prints the layouts and the arrangements as two tables, gathered in one string and sent to the
// output at the end.
void Layouts(const CommandLine& line, const Context& context)
{
    RequireFiles(line, 0, 0, "no files");
    std::string table = "layout       bits  bytes a tile  also known as             order of the bytes\n";
    for (const TileLayoutInfo& info : TileLayouts()) {
        char row[200];
        // The Cbb layout's figure is a size for the bank, not for a tile, so it is marked as such
        // in the column.
        const std::string bytes = info.layout == TileLayout::Cbb ? std::to_string(info.tileBytes) + " a bank"
                                                                 : std::to_string(info.tileBytes);
        // The widths match the heading above; change both together. snprintf cuts a row that is
        // too long for the buffer.
        std::snprintf(row, sizeof row, "%-12s %4d  %12s  %-24s  %s\n", info.name, info.bits, bytes.c_str(),
                      LayoutAliases(info.layout).c_str(), info.summary);
        table += row;
    }
    table += "\narrangement  where tile n of a file goes in the bank (--arrangement)\n";
    for (const TileArrangementInfo& info : TileArrangements()) {
        char row[200];
        std::snprintf(row, sizeof row, "%-12s %s\n", info.name, info.summary);
        table += row;
    }
    // The sprite:3x2 figures follow from the bank's 16 by 16 tiles: 16 / 3 gives 5 whole sprites a
    // row, 16 / 2 gives 8 rows, and 5 * 8 * 6 makes 240 tiles.
    table += "sprite:WxH   tiles W*H*s..W*H*s+W*H-1 make sprite s, W by H tiles (1-8 each) in rows; as many whole\n"
             "             sprites a row as 16 columns hold, rows of them down while whole ones fit (sprite:3x2:\n"
             "             5 a row, 8 rows, 240 tiles); the other bank tiles hold none\n"
             "sprite:WxH:columns  the same with a sprite's tiles in columns, top to bottom, then to the right\n";
    *context.out << table;
}

}  // namespace convert
