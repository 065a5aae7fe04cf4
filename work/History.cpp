#include "work/History.h"

#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "work/WorkMap.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

namespace {

constexpr int kTileSide = 8;
constexpr int kTilesPerRow = kBankSide / kTileSide;
constexpr int kTilesPerBank = kTilesPerRow * kTilesPerRow;
constexpr std::size_t kTileBytes = kTileSide * kTileSide;

// Tiles as 64 bytes of old XOR new each, and the palette's 256 entries the
// same way when it changed.
struct Changes {
    std::vector<std::uint16_t> tiles;  // bank * 256 + tile
    std::vector<std::uint8_t> tileXor;
    std::vector<std::uint32_t> paletteXor;

    bool empty() const { return tiles.empty() && paletteXor.empty(); }
    std::size_t bytes() const
    {
        return tiles.capacity() * sizeof(std::uint16_t) + tileXor.capacity() + paletteXor.capacity() * sizeof(std::uint32_t);
    }
};

// Where the banks and the palette's range came from before and after a step
// that changed it (a take, a load over a taken bank), without the bytes.
struct SourceChange {
    TileSources before;
    TileSources after;
};

// The map and the banks' palette rows (EncodeMapPart) before and after a
// step that changed them.
struct MapChange {
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

// One user action: what it changed of the work, of what was last loaded or
// saved (a load, a drop or a restore changes both), of where the banks
// came from, and of the map.
struct Step {
    Changes work;
    Changes saved;
    std::unique_ptr<SourceChange> sources;  // held apart: most steps have none
    std::unique_ptr<MapChange> map;         // the same

    bool empty() const { return work.empty() && saved.empty() && !sources && !map; }
    std::size_t bytes() const
    {
        return sizeof(Step) + work.bytes() + saved.bytes() + (sources ? sizeof(SourceChange) : 0) +
               (map ? sizeof(MapChange) + map->before.capacity() + map->after.capacity() : 0);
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
    // The same as of the last step: a load changes only the two above, and
    // the next step records the difference; a save changes all four, as
    // saving is no step to take back.
    std::vector<std::uint8_t> stepSavedBanks;
    std::array<std::uint32_t, 256> stepSavedPalette{};
    // Where the banks came from as of the last step, and what the files held
    // in their ranges as last read or written (no step changes that).
    TileSources sources;
    HeldRanges held;
    // The map and the banks' palette rows as of the last step, and the map
    // as last loaded or saved (EncodeMapFile).
    WorkMap map;
    std::array<std::uint8_t, kBankCount> rows{};
    std::vector<std::uint8_t> savedMap;
    std::deque<Step> steps;
    std::size_t position = 0;  // steps applied; steps[position..] lie ahead
    std::uint64_t serial = 0;
};

History history;

// Canvas pixel (x, y) of bank `bank`'s pixel row `row`, column 0.
std::uint8_t* CanvasRow(int bank, int row)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    return &CanvasPixel(editor.canvas, r.left, r.top + row);
}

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

// Row `row` (0..7) of tile `tile` (0..255) of a copy laid out as WorkSnapshot's banks.
std::uint8_t* TileRow(std::vector<std::uint8_t>& banks, int bank, int tile, int row)
{
    return &banks[CopyOffset(bank, (tile / kTilesPerRow) * kTileSide + row) +
                  static_cast<std::size_t>((tile % kTilesPerRow) * kTileSide)];
}

// Where `Diff` and `ApplyChanges` find the banks and the palette: for the
// work, the canvas and the colour table against the copy of the last step;
// for the marks, what was last loaded or saved against its copy of the last
// step. A bank's rows lie `stride` bytes apart from its origin.
struct Sides {
    std::array<std::uint8_t*, kBankCount> origins;
    std::ptrdiff_t stride;
    std::vector<std::uint8_t>* before;
    std::uint32_t* nowPalette;
    std::array<std::uint32_t, 256>* beforePalette;

    std::uint8_t* Now(int bank, int tile, int row) const
    {
        return origins[static_cast<std::size_t>(bank)] +
               ((tile / kTilesPerRow) * kTileSide + row) * stride + (tile % kTilesPerRow) * kTileSide;
    }
};

Sides WorkSides()
{
    Sides sides{{}, kCanvasSide, &history.banks, ColorTable.data(), &history.palette};
    for (int bank = 0; bank < kBankCount; ++bank) sides.origins[static_cast<std::size_t>(bank)] = CanvasRow(bank, 0);
    return sides;
}

Sides SavedSides()
{
    Sides sides{{}, kBankSide, &history.stepSavedBanks, history.savedPalette.data(), &history.stepSavedPalette};
    for (int bank = 0; bank < kBankCount; ++bank)
        sides.origins[static_cast<std::size_t>(bank)] = &history.savedBanks[CopyOffset(bank, 0)];
    return sides;
}

// When the tile differs from the copy, appends its old XOR new to `changes`
// and brings the copy up to date with it.
void DiffTile(const Sides& sides, int bank, int tile, Changes& changes)
{
    std::array<std::uint64_t, kTileSide> difference{};
    std::uint64_t any = 0;
    for (int row = 0; row < kTileSide; ++row) {
        std::uint64_t now = 0;
        std::uint64_t before = 0;
        std::memcpy(&now, sides.Now(bank, tile, row), kTileSide);
        std::memcpy(&before, TileRow(*sides.before, bank, tile, row), kTileSide);
        difference[static_cast<std::size_t>(row)] = now ^ before;
        any |= now ^ before;
    }
    if (any == 0) return;
    changes.tiles.push_back(static_cast<std::uint16_t>(bank * kTilesPerBank + tile));
    const std::size_t at = changes.tileXor.size();
    changes.tileXor.resize(at + kTileBytes);
    std::memcpy(&changes.tileXor[at], difference.data(), kTileBytes);
    for (int row = 0; row < kTileSide; ++row)
        std::memcpy(TileRow(*sides.before, bank, tile, row), sides.Now(bank, tile, row), kTileSide);
}

// What differs from the copy of the last step, the copy brought up to date.
Changes Diff(const Sides& sides)
{
    Changes changes;
    // Whole bands of 16 tiles first: most of the banks are as they were.
    std::vector<std::pair<int, int>> bands;
    for (int bank = 0; bank < kBankCount; ++bank)
        for (int band = 0; band < kTilesPerRow; ++band) {
            bool changed = false;
            for (int row = 0; row < kTileSide && !changed; ++row)
                changed = std::memcmp(sides.Now(bank, band * kTilesPerRow, row),
                                      TileRow(*sides.before, bank, band * kTilesPerRow, row), kBankSide) != 0;
            if (changed) bands.emplace_back(bank, band);
        }
    // Room for every tile of the changed bands at once, so nothing is moved twice.
    changes.tiles.reserve(bands.size() * kTilesPerRow);
    changes.tileXor.reserve(bands.size() * kTilesPerRow * kTileBytes);
    for (const auto& [bank, band] : bands)
        for (int tile = band * kTilesPerRow; tile < (band + 1) * kTilesPerRow; ++tile) DiffTile(sides, bank, tile, changes);
    if (!std::equal(sides.beforePalette->begin(), sides.beforePalette->end(), sides.nowPalette)) {
        changes.paletteXor.resize(256);
        for (std::size_t i = 0; i < 256; ++i) changes.paletteXor[i] = sides.nowPalette[i] ^ (*sides.beforePalette)[i];
        std::copy_n(sides.nowPalette, 256, sides.beforePalette->begin());
    }
    // A band rarely changes in part only; a step keeps no room it does not use.
    if (changes.tiles.capacity() > changes.tiles.size()) {
        changes.tiles.shrink_to_fit();
        changes.tileXor.shrink_to_fit();
    }
    return changes;
}

// XORs changes into both sides: applied once it undoes them, applied again
// it redoes them.
void ApplyChanges(const Sides& sides, const Changes& changes)
{
    for (std::size_t i = 0; i < changes.tiles.size(); ++i) {
        const int bank = changes.tiles[i] / kTilesPerBank;
        const int tile = changes.tiles[i] % kTilesPerBank;
        const std::uint8_t* difference = &changes.tileXor[i * kTileBytes];
        for (int row = 0; row < kTileSide; ++row) {
            std::uint8_t* now = sides.Now(bank, tile, row);
            std::uint8_t* before = TileRow(*sides.before, bank, tile, row);
            for (int column = 0; column < kTileSide; ++column) {
                now[column] ^= difference[row * kTileSide + column];
                before[column] ^= difference[row * kTileSide + column];
            }
        }
    }
    if (!changes.paletteXor.empty()) {
        for (std::size_t i = 0; i < 256; ++i) {
            sides.nowPalette[i] ^= changes.paletteXor[i];
            (*sides.beforePalette)[i] ^= changes.paletteXor[i];
        }
    }
}

// Where the banks came from, if it changed since the last step.
// Where the banks came from, if it changed since the last step; the bytes
// of a range just taken are kept for a later redo of it.
std::unique_ptr<SourceChange> DiffSources()
{
    if (SameWhereFrom(tileSources, history.sources)) return nullptr;
    history.held.Remember(tileSources);
    TileSources now = WhereFrom(tileSources);
    auto change = std::make_unique<SourceChange>(SourceChange{history.sources, now});
    history.sources = std::move(now);
    return change;
}

// The map, if it changed since the last step.
std::unique_ptr<MapChange> DiffMap()
{
    if (workMap == history.map && bankPaletteRows == history.rows) return nullptr;
    auto change = std::make_unique<MapChange>(MapChange{EncodeMapPart(history.map, history.rows), EncodeMapPart()});
    history.map = workMap;
    history.rows = bankPaletteRows;
    return change;
}

// Takes the sources as `where` says, each with what its file holds now.
void SetSources(const TileSources& where)
{
    history.sources = where;
    tileSources = where;
    history.held.Attach(tileSources);
}

void ApplyStep(const Step& step, bool back)
{
    ApplyChanges(WorkSides(), step.work);
    ApplyChanges(SavedSides(), step.saved);
    if (step.sources) SetSources(back ? step.sources->before : step.sources->after);
    if (step.map) {
        DecodeMapPart(back ? step.map->before : step.map->after);
        history.map = workMap;
        history.rows = bankPaletteRows;
    }
    editor.undoCount = 0;
    ++history.serial;
}

// A save is the latest word on what a file holds: no step taken back or
// forward may put an older mark over it. Steps left with nothing go.
void ForgetMarkChanges(const std::function<void(Changes&)>& forget)
{
    std::size_t kept = 0;
    std::size_t position = history.position;
    for (std::size_t i = 0; i < history.steps.size(); ++i) {
        forget(history.steps[i].saved);
        if (history.steps[i].empty()) {
            if (i < history.position) --position;
            continue;
        }
        if (kept != i) history.steps[kept] = std::move(history.steps[i]);
        ++kept;
    }
    history.steps.resize(kept);
    history.position = position;
}

}  // namespace

void ResetHistory()
{
    if (!editor.canvas) {
        ForgetHistory();
        return;
    }
    history.known = true;
    // What was last loaded or saved is the work as it is now.
    CopyBanksFromCanvas(history.savedBanks);
    history.savedPalette = CurrentPalette();
    history.savedMap = EncodeMapFile(workMap);
    StartHistoryHere();
}

void StartHistoryHere()
{
    if (!EnsureKnown()) return;
    CopyBanksFromCanvas(history.banks);
    history.palette = CurrentPalette();
    history.stepSavedBanks = history.savedBanks;
    history.stepSavedPalette = history.savedPalette;
    history.held.Remember(tileSources);
    history.sources = WhereFrom(tileSources);
    history.map = workMap;
    history.rows = bankPaletteRows;
    history.steps.clear();
    history.position = 0;
    ++history.serial;
}

void ForgetHistory()
{
    const std::uint64_t serial = history.serial + 1;
    history = History{};
    history.serial = serial;
}

void RememberHeldRanges()
{
    history.held.Remember(tileSources);
}

bool RecordHistoryStep()
{
    if (!EnsureKnown()) return false;
    Step step{Diff(WorkSides()), Diff(SavedSides()), DiffSources(), DiffMap()};
    if (step.empty()) return false;
    history.steps.erase(history.steps.begin() + static_cast<std::ptrdiff_t>(history.position), history.steps.end());
    history.steps.push_back(std::move(step));
    if (history.steps.size() > kHistoryDepth) history.steps.pop_front();
    history.position = history.steps.size();
    ++history.serial;
    return true;
}

bool StepBackInHistory()
{
    if (!EnsureKnown()) return false;
    RecordHistoryStep();
    if (history.position == 0) return false;
    --history.position;
    ApplyStep(history.steps[history.position], true);
    return true;
}

bool StepForwardInHistory()
{
    if (!EnsureKnown()) return false;
    RecordHistoryStep();
    if (history.position >= history.steps.size()) return false;
    ApplyStep(history.steps[history.position], false);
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
    std::size_t bytes = 0;
    for (const Step& step : history.steps) bytes += step.bytes();
    return bytes;
}

void MarkBankLoaded(int bank)
{
    if (bank < 0 || bank >= kBankCount || !EnsureKnown()) return;
    for (int row = 0; row < kBankSide; ++row)
        std::memcpy(&history.savedBanks[CopyOffset(bank, row)], CanvasRow(bank, row), kBankSide);
    ++history.serial;
}

void MarkPaletteEntryLoaded(int entry)
{
    if (entry < 0 || entry >= 256 || !EnsureKnown()) return;
    history.savedPalette[static_cast<std::size_t>(entry)] = ColorTable[static_cast<std::size_t>(entry)];
    ++history.serial;
}

void MarkBankSaved(int bank)
{
    if (bank < 0 || bank >= kBankCount || !EnsureKnown()) return;
    MarkBankLoaded(bank);
    for (int row = 0; row < kBankSide; ++row)
        std::memcpy(&history.stepSavedBanks[CopyOffset(bank, row)], &history.savedBanks[CopyOffset(bank, row)], kBankSide);
    ForgetMarkChanges([bank](Changes& saved) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < saved.tiles.size(); ++i) {
            if (saved.tiles[i] / kTilesPerBank == bank) continue;
            saved.tiles[kept] = saved.tiles[i];
            std::memmove(&saved.tileXor[kept * kTileBytes], &saved.tileXor[i * kTileBytes], kTileBytes);
            ++kept;
        }
        saved.tiles.resize(kept);
        saved.tileXor.resize(kept * kTileBytes);
    });
}

void MarkPaletteSaved()
{
    if (!EnsureKnown()) return;
    history.savedPalette = CurrentPalette();
    history.stepSavedPalette = history.savedPalette;
    ForgetMarkChanges([](Changes& saved) { saved.paletteXor.clear(); });
    ++history.serial;
}

void MarkPaletteEntrySaved(int entry)
{
    if (entry < 0 || entry >= 256 || !EnsureKnown()) return;
    const auto i = static_cast<std::size_t>(entry);
    history.savedPalette[i] = ColorTable[i];
    history.stepSavedPalette[i] = history.savedPalette[i];
    ForgetMarkChanges([i](Changes& saved) {
        if (!saved.paletteXor.empty()) saved.paletteXor[i] = 0;
    });
    ++history.serial;
}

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

void MarkMapSaved()
{
    if (!EnsureKnown()) return;
    history.savedMap = EncodeMapFile(workMap);
    ++history.serial;
}

bool MapUnsaved()
{
    return editor.canvas && history.known && EncodeMapFile(workMap) != history.savedMap;
}

bool AnythingUnsaved()
{
    if (PaletteUnsaved() || MapUnsaved()) return true;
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
    if (!EnsureKnown()) return work;
    CopyBanksFromCanvas(work.banks);
    work.palette = CurrentPalette();
    work.savedBanks = history.savedBanks;
    work.savedPalette = history.savedPalette;
    work.sources = tileSources;
    work.mapPart = EncodeMapPart();
    work.savedMap = history.savedMap;
    return work;
}

void RestoreWork(const WorkSnapshot& work)
{
    if (!EnsureKnown() || work.banks.size() != kAllBankPixels || work.savedBanks.size() != kAllBankPixels) return;
    // What was pending is a step of its own; the restore, marks and all, is the next.
    RecordHistoryStep();
    CopyBanksToCanvas(work.banks);
    std::copy(work.palette.begin(), work.palette.end(), ColorTable.begin());
    history.savedBanks = work.savedBanks;
    history.savedPalette = work.savedPalette;
    tileSources = work.sources;
    // A copy from before maps knows none: the map starts anew.
    if (work.mapPart.empty() || !DecodeMapPart(work.mapPart)) {
        workMap = WorkMap{};
        bankPaletteRows.fill(0);
    }
    history.savedMap = work.savedMap.empty() ? EncodeMapFile(workMap) : work.savedMap;
    RecordHistoryStep();
    ++history.serial;
}
