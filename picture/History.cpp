/*
 * Keeps undo and redo as XOR differences between the live work and a copy of it taken at the last
 * step. RecordHistoryStep finds what changed since that copy, stores it and brings the copy up to
 * date. Stepping back or forward XORs a stored step into both the work and the copy, so the two
 * must match beforehand, which is why both directions record first. A second copy holds what was
 * last loaded or saved and answers the questions about unsaved work; steps never change it.
 */
#include "History.h"

#include "EditorState.h"
#include "PictureCanvas.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

constexpr int kTileSide = 8;
constexpr int kTilesPerRow = kBankSide / kTileSide;
constexpr int kTilesPerBank = kTilesPerRow * kTilesPerRow;
constexpr std::size_t kTileBytes = kTileSide * kTileSide;

// One user action: the tiles it changed, each as 64 bytes of old XOR new, and
// the palette's 256 entries the same way when it changed.
struct Step {
    // Bank 3, tile 17 is held as 785; ApplyStep gets them back as 785 / 256 and 785 % 256.
    std::vector<std::uint16_t> tiles;  // bank * 256 + tile
    std::vector<std::uint8_t> tileXor;
    std::vector<std::uint32_t> paletteXor;

    std::size_t bytes() const
    {
        // Counts capacity and not size, since that is the memory the vectors really hold.
        return sizeof(Step) + tiles.capacity() * sizeof(std::uint16_t) + tileXor.capacity() +
               paletteXor.capacity() * sizeof(std::uint32_t);
    }
};

struct History {
    bool known = false;  // the copies below hold the work of the live canvas
    // The banks and the palette as of the last step; layout as in WorkSnapshot.
    std::vector<std::uint8_t> banks;
    std::array<std::uint32_t, 256> palette{};
    // What was last loaded or saved.
    std::vector<std::uint8_t> savedBanks;
    std::array<std::uint32_t, 256> savedPalette{};
    std::deque<Step> steps;
    std::size_t position = 0;  // steps applied; steps[position..] lie ahead
    // Goes up when a step is recorded or applied, the history restarts or a saved mark moves, so a
    // caller can tell a change by comparing two values.
    std::uint64_t serial = 0;
};

History history;

// Canvas pixel (x, y) of bank `bank`'s pixel row `row`, column 0.
std::uint8_t* CanvasRow(int bank, int row)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    return &CanvasPixel(editor.canvas, r.left, r.top + row);
}

// The copies hold the banks one after another without gaps, 128 rows of 128 bytes each: bank 1,
// row 2 starts at (128 + 2) * 128 = 16640.
std::size_t CopyOffset(int bank, int row)
{
    return (static_cast<std::size_t>(bank) * kBankSide + static_cast<std::size_t>(row)) * kBankSide;
}

void CopyBanksFromCanvas(std::vector<std::uint8_t>& to)
{
    to.resize(kAllBankPixels);
    for (int bank = 0; bank < kBankCount; ++bank)
        for (int row = 0; row < kBankSide; ++row)
            std::memcpy(&to[CopyOffset(bank, row)], CanvasRow(bank, row), kBankSide);
}

void CopyBanksToCanvas(const std::vector<std::uint8_t>& from)
{
    for (int bank = 0; bank < kBankCount; ++bank)
        for (int row = 0; row < kBankSide; ++row)
            std::memcpy(CanvasRow(bank, row), &from[CopyOffset(bank, row)], kBankSide);
}

std::array<std::uint32_t, 256> CurrentPalette()
{
    std::array<std::uint32_t, 256> palette{};
    std::copy_n(ColorTable.begin(), 256, palette.begin());
    return palette;
}

// Takes the live canvas as the starting point when nothing is known of it yet.
bool EnsureKnown()
{
    if (!editor.canvas) return false;
    if (!history.known) ResetHistory();
    return true;
}

// Row `row` (0..7) of tile `tile` (0..255) of bank `bank`: on the canvas,
// and in the copy of the last step.
std::uint8_t* CanvasTileRow(int bank, int tile, int row)
{
    // Tiles run left to right, then down: row 3 of tile 17 is pixel row 11 of the bank, from
    // column 8.
    return CanvasRow(bank, (tile / kTilesPerRow) * kTileSide + row) + (tile % kTilesPerRow) * kTileSide;
}

std::uint8_t* CopyTileRow(int bank, int tile, int row)
{
    // Valid only once history.banks has been filled, so callers pass EnsureKnown first.
    return &history.banks[CopyOffset(bank, (tile / kTilesPerRow) * kTileSide + row) +
                          static_cast<std::size_t>((tile % kTilesPerRow) * kTileSide)];
}

// When the tile differs from the copy, appends its old XOR new to `step` and
// brings the copy up to date with it.
void DiffTile(int bank, int tile, Step& step)
{
    std::array<std::uint8_t, kTileBytes> difference{};
    std::uint64_t any = 0;
    for (int row = 0; row < kTileSide; ++row) {
        std::uint64_t now = 0;
        std::uint64_t before = 0;
        // Eight pixels are compared as one number. memcpy needs no alignment, and XOR works byte
        // by byte, so the processor's byte order does not matter.
        std::memcpy(&now, CanvasTileRow(bank, tile, row), kTileSide);
        std::memcpy(&before, CopyTileRow(bank, tile, row), kTileSide);
        const std::uint64_t changed = now ^ before;
        any |= changed;
        std::memcpy(&difference[static_cast<std::size_t>(row * kTileSide)], &changed, kTileSide);
    }
    if (any == 0) return;
    step.tiles.push_back(static_cast<std::uint16_t>(bank * kTilesPerBank + tile));
    // All 64 bytes go in, unchanged pixels as zeros, so that entry i of the step starts at i * 64,
    // where ApplyStep looks for it.
    step.tileXor.insert(step.tileXor.end(), difference.begin(), difference.end());
    for (int row = 0; row < kTileSide; ++row) std::memcpy(CopyTileRow(bank, tile, row), CanvasTileRow(bank, tile, row), kTileSide);
}

// XORs a step into the canvas, the palette and the copies: applied once it
// undoes the step, applied again it redoes it.
void ApplyStep(const Step& step)
{
    for (std::size_t i = 0; i < step.tiles.size(); ++i) {
        const int bank = step.tiles[i] / kTilesPerBank;
        const int tile = step.tiles[i] % kTilesPerBank;
        const std::uint8_t* difference = &step.tileXor[i * kTileBytes];
        for (int row = 0; row < kTileSide; ++row) {
            std::uint8_t* canvas = CanvasTileRow(bank, tile, row);
            std::uint8_t* copy = CopyTileRow(bank, tile, row);
            for (int column = 0; column < kTileSide; ++column) {
                // A pixel that went from 5 to 9 is stored as 12: 9 ^ 12 gives 5 and 5 ^ 12 gives
                // 9. The copy takes the same change, or the next RecordHistoryStep would see the
                // undo as a new edit.
                canvas[column] ^= difference[row * kTileSide + column];
                copy[column] ^= difference[row * kTileSide + column];
            }
        }
    }
    if (!step.paletteXor.empty()) {
        for (std::size_t i = 0; i < 256; ++i) {
            ColorTable[i] ^= step.paletteXor[i];
            history.palette[i] ^= step.paletteXor[i];
        }
    }
    editor.undoCount = 0;
    ++history.serial;
}

}  // namespace

void ResetHistory()
{
    if (!editor.canvas) {
        ForgetHistory();
        return;
    }
    history.known = true;
    CopyBanksFromCanvas(history.banks);
    // The work as it stands also becomes the saved state, so nothing counts as unsaved after this.
    history.savedBanks = history.banks;
    history.palette = CurrentPalette();
    history.savedPalette = history.palette;
    history.steps.clear();
    history.position = 0;
    ++history.serial;
}

// Unlike ResetHistory this leaves the saved copies alone, so work that differs from them still
// counts as unsaved.
void StartHistoryHere()
{
    if (!EnsureKnown()) return;
    CopyBanksFromCanvas(history.banks);
    history.palette = CurrentPalette();
    history.steps.clear();
    history.position = 0;
    ++history.serial;
}

void ForgetHistory()
{
    // The serial outlives the cleared history; starting again at 0 could repeat a value a caller
    // has already seen.
    const std::uint64_t serial = history.serial + 1;
    history = History{};
    history.serial = serial;
}

bool RecordHistoryStep()
{
    if (!EnsureKnown()) return false;
    Step step;
    // Whole rows first: most of the banks are as they were.
    for (int bank = 0; bank < kBankCount; ++bank)
        for (int band = 0; band < kTilesPerRow; ++band) {
            bool changed = false;
            // The search of a band of eight pixel rows ends at its first difference; only then are
            // its 16 tiles compared one by one.
            for (int row = band * kTileSide; row < (band + 1) * kTileSide && !changed; ++row)
                changed = std::memcmp(CanvasRow(bank, row), &history.banks[CopyOffset(bank, row)], kBankSide) != 0;
            if (!changed) continue;
            if (step.tileXor.empty()) step.tileXor.reserve(kTilesPerRow * kTileBytes);
            for (int tile = band * kTilesPerRow; tile < (band + 1) * kTilesPerRow; ++tile) DiffTile(bank, tile, step);
        }
    const std::array<std::uint32_t, 256> palette = CurrentPalette();
    if (palette != history.palette) {
        step.paletteXor.resize(256);
        for (std::size_t i = 0; i < 256; ++i) step.paletteXor[i] = palette[i] ^ history.palette[i];
    }
    // Leaving here keeps the steps ahead, so a call that finds no change does not cost the user
    // the redo.
    if (step.tiles.empty() && step.paletteXor.empty()) return false;

    history.palette = palette;
    step.tiles.shrink_to_fit();
    step.tileXor.shrink_to_fit();

    // A new change cuts off the steps ahead, which no longer fit the work: with five steps and
    // position 3, the last two go and the new one makes four.
    history.steps.erase(history.steps.begin() + static_cast<std::ptrdiff_t>(history.position), history.steps.end());
    history.steps.push_back(std::move(step));
    // Beyond the depth the oldest step is lost for good. The position is set afterwards, so that
    // it matches the shortened list.
    if (history.steps.size() > kHistoryDepth) history.steps.pop_front();
    history.position = history.steps.size();
    ++history.serial;
    return true;
}

bool StepBackInHistory()
{
    if (!EnsureKnown()) return false;
    // Edits not yet recorded become a step of their own, which is then the one undone and can be
    // redone.
    RecordHistoryStep();
    if (history.position == 0) return false;
    // steps[position - 1] is the last step applied, so the position moves down before the step is
    // used.
    --history.position;
    ApplyStep(history.steps[history.position]);
    return true;
}

bool StepForwardInHistory()
{
    if (!EnsureKnown()) return false;
    // If this finds an edit, the steps ahead are dropped and the call returns false, with the edit
    // kept as a step.
    RecordHistoryStep();
    if (history.position >= history.steps.size()) return false;
    ApplyStep(history.steps[history.position]);
    ++history.position;
    return true;
}

int HistoryStepsBack()
{
    return static_cast<int>(history.position);
}

int HistoryStepsForward()
{
    return static_cast<int>(history.steps.size() - history.position);
}

std::size_t HistoryBytes()
{
    // Covers the steps only, not the working and saved copies.
    std::size_t bytes = 0;
    for (const Step& step : history.steps) bytes += step.bytes();
    return bytes;
}

void MarkBankSaved(int bank)
{
    if (bank < 0 || bank >= kBankCount || !EnsureKnown()) return;
    // Copies from the canvas and not from history.banks, so edits not yet recorded count as saved
    // too.
    for (int row = 0; row < kBankSide; ++row)
        std::memcpy(&history.savedBanks[CopyOffset(bank, row)], CanvasRow(bank, row), kBankSide);
    ++history.serial;
}

void MarkPaletteSaved()
{
    if (!EnsureKnown()) return;
    history.savedPalette = CurrentPalette();
    ++history.serial;
}

void MarkPaletteEntrySaved(int entry)
{
    if (entry < 0 || entry >= 256 || !EnsureKnown()) return;
    history.savedPalette[static_cast<std::size_t>(entry)] = ColorTable[static_cast<std::size_t>(entry)];
    ++history.serial;
}

// Compares the pixels themselves, so undoing back to the saved picture makes the bank count as
// saved again. With no canvas or no known history the answer is false.
bool BankUnsaved(int bank)
{
    if (bank < 0 || bank >= kBankCount || !editor.canvas || !history.known) return false;
    for (int row = 0; row < kBankSide; ++row)
        if (std::memcmp(&history.savedBanks[CopyOffset(bank, row)], CanvasRow(bank, row), kBankSide) != 0)
            return true;
    return false;
}

bool PaletteUnsaved()
{
    return editor.canvas && history.known && CurrentPalette() != history.savedPalette;
}

bool PaletteEntryUnsaved(int entry)
{
    if (entry < 0 || entry >= 256 || !editor.canvas || !history.known) return false;
    return ColorTable[static_cast<std::size_t>(entry)] != history.savedPalette[static_cast<std::size_t>(entry)];
}

bool AnythingUnsaved()
{
    if (PaletteUnsaved()) return true;
    for (int bank = 0; bank < kBankCount; ++bank)
        if (BankUnsaved(bank)) return true;
    return false;
}

std::uint64_t WorkSerial()
{
    return history.serial;
}

WorkSnapshot CaptureWork()
{
    WorkSnapshot work;
    // Without a canvas the snapshot goes back with no banks, which RestoreWork refuses by its size
    // check.
    if (!EnsureKnown()) return work;
    CopyBanksFromCanvas(work.banks);
    work.palette = CurrentPalette();
    work.savedBanks = history.savedBanks;
    work.savedPalette = history.savedPalette;
    return work;
}

void RestoreWork(const WorkSnapshot& work)
{
    if (!EnsureKnown() || work.banks.size() != kAllBankPixels || work.savedBanks.size() != kAllBankPixels) return;
    // Pending edits get their own step first, so that undoing the restore brings back the work
    // just as it was.
    RecordHistoryStep();
    CopyBanksToCanvas(work.banks);
    std::copy(work.palette.begin(), work.palette.end(), ColorTable.begin());
    RecordHistoryStep();
    // The saved copies are not part of the step: stepping back returns the picture and palette,
    // but unsaved work is still judged against the restored ones.
    history.savedBanks = work.savedBanks;
    history.savedPalette = work.savedPalette;
    // Needed even when the restored work equals the current one, since the second recording then
    // adds nothing while the saved copies may have changed.
    ++history.serial;
}
