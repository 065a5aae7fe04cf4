#pragma once
// Tiles and colour words of any file (a game image) at an offset: read by
// range for the open-tiles window, taken into a bank or the palette through
// the one route every file takes, and written back into their range through
// the shared patch routine, so only the range's bytes change.

#include "formats/TileArrangement.h"
#include "formats/TileLayouts.h"
#include "platform/files/BoundedRead.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct TileRangeRequest {
    QString path;
    formats::TileLayout layout = formats::TileLayout::TwoBitPlanes;
    formats::TileArrangement arrangement = formats::TileArrangement::Rows;
    std::uint64_t offset = 0;
    int tiles = 256;  // asked for; fewer when the file ends first
    int bank = 0;
};

struct ColourWordsRequest {
    QString path;
    std::uint64_t offset = 0;
    int first = 0;   // palette entry of the first word
    int count = 16;  // fewer when the file ends first
    formats::ColourWordFormat format = formats::ColourWordFormat::Bgr15;
};

using BankImage = std::array<std::uint8_t, 128 * 128>;

// A file held open while the user steps through it: every read takes only
// the bytes of one range, so a file of any size is browsed at once. Every
// read goes through the descriptor opened first, so the bytes taken are
// those of the file that was opened, whatever comes to bear its name.
class TileRangeFile {
public:
    explicit TileRangeFile(const QString& path);

    bool ok() const { return reader_->ok(); }
    // Why the file cannot be read ("" when it can).
    QString error() const;
    std::uint64_t size() const { return reader_->size(); }
    // The file's size and last change when it was opened.
    const files::FileSeen& seen() const { return reader_->seen(); }
    // Lines on journals of killed patches that opening the file settled
    // (empty when there were none), for the user to read.
    QStringList journalLines() const;

    // The tiles of the request that the file holds from its offset (at most
    // request.tiles, at least one), decoded into `pixels` in its arrangement;
    // `bytes`, when given, takes the range's bytes as read. The count taken,
    // or 0 with `why` set when not one whole tile is there.
    int DecodeTiles(const TileRangeRequest& request, BankImage& pixels, QString* why = nullptr,
                    std::vector<std::uint8_t>* bytes = nullptr) const;
    // The colours (0x00BBGGRR) of the words from the offset, at most `count`;
    // `bytes`, when given, takes the words' bytes.
    std::vector<std::uint32_t> ReadColours(std::uint64_t offset, int count, std::vector<std::uint8_t>* bytes = nullptr,
                                           formats::ColourWordFormat format = formats::ColourWordFormat::Bgr15) const;

    // The bytes of one tile of the layout at each of `offsets`, side by
    // side, up to the first the file does not hold whole: the overview's
    // samples (DecodeTilesSideBySide shows them).
    std::vector<std::uint8_t> ReadSampledTiles(formats::TileLayout layout, std::span<const std::uint64_t> offsets) const;
    // The same for `count` tiles one after another from `offset`, read in one go.
    void DecodeTilesInRow(formats::TileLayout layout, std::uint64_t offset, int count, std::span<std::uint8_t> pixels) const;

    // Bytes read since the file was opened (for the benchmark's check).
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    QString path_;
    std::unique_ptr<files::PartReader> reader_;
    mutable std::uint64_t bytesRead_ = 0;
};

// `bytes` of whole tiles side by side, decoded 16 to a row into `pixels`
// (128 bytes a row) as far as they and the pixels go; the rest stays 0.
void DecodeTilesSideBySide(formats::TileLayout layout, std::span<const std::uint8_t> bytes, std::span<std::uint8_t> pixels);

// How an overview of `cells` cells shows a file: cell c shows the tile at
// CellOffset(c), the tiles spread evenly over the file and in step with the
// offset the preview stands at (its place within a tile), so a block at an
// odd offset shows whole. With no more tiles than cells, one tile a cell.
struct OverviewPlan {
    std::uint64_t phase = 0;   // the offset's place within a tile
    std::uint64_t tiles = 0;   // whole tiles the file holds from `phase`
    std::uint64_t tileBytes = 1;
    int cells = 0;

    std::uint64_t TileOfCell(int cell) const;
    std::uint64_t CellOffset(int cell) const { return phase + TileOfCell(cell) * tileBytes; }
    // CellOffset of every cell in use, in order.
    std::vector<std::uint64_t> CellOffsets() const;
    // The cell that shows the tile at or just before `offset`.
    int CellOf(std::uint64_t offset) const;
    // The cells in use (fewer than `cells` for a small file).
    int used() const;
};
OverviewPlan PlanOverview(formats::TileLayout layout, std::uint64_t fileSize, std::uint64_t offset, int cells);

// The largest offset at which the file still holds one whole tile of the
// layout (a whole bank for cbb); 0 for a smaller file.
std::uint64_t LastTileOffset(formats::TileLayout layout, std::uint64_t fileSize);

// Takes the range into the request's bank through the one route (the
// question before unsaved work is replaced, one history step, the marks);
// the bank keeps where it came from. A refusal is shown. True when taken.
bool TakeTileRange(const TileRangeRequest& request);
// The same for colour words into palette entries first..first+count-1.
bool TakeColourWords(const ColourWordsRequest& request);

// Writes every bank and palette range taken from a file whose work is
// unsaved back into its range (Ctrl+Shift+S). Only the tiles (and colour
// words) that differ from the bytes the range held when last read or
// written are written, and only while the file still holds those bytes
// there; changes elsewhere in the file are kept. Pixels wider than the
// layout are listed with the choice to keep their low bits or go back;
// tiles that another program changed on disk are named, with the choice to
// reload them, keep the work (nothing of that bank written) or overwrite
// them after a confirmation. A mark is cleared only once the bytes are on
// disk. The number of ranges written.
int WriteBackTileSources();

// One line on where bank `bank` came from, or "" when from no file's range:
// for the bank's tooltip and the open-tiles window.
QString BankSourceText(int bank);
