#pragma once
// The history of the work: what each user action changed in the eight banks,
// the palette and the map, to step back and forward through, and what was last loaded
// or saved, to tell unsaved work.
//
// Nothing reports its changes here as they happen. The history keeps a copy of
// the banks and the palette as they stood after the last recorded step; the
// end of each user action (windows/WindowHistory) calls RecordHistoryStep,
// which compares the
// stores with that copy and keeps the difference, tile by tile (8x8 pixels)
// and for the palette as a whole, and the same of what was last loaded or
// saved. A step holds old XOR new of what changed, so one record serves both
// directions. No Qt.

#include "formats/BankSheet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "work/TileSources.h"

constexpr int kHistoryDepth = 100;
using formats::kBankCount;
constexpr std::size_t kBankPixels = formats::kBankSide * formats::kBankSide;
constexpr std::size_t kAllBankPixels = kBankCount * kBankPixels;

// Forgets every step and takes the banks and the palette as they are now as
// both the starting point and what was last loaded or saved (nothing unsaved).
void ResetHistory();
// Forgets every step and takes the work as it is now as the starting point;
// what was last loaded or saved stays as it was.
void StartHistoryHere();

// Forgets everything, for a canvas that goes away.
void ForgetHistory();

// What the files hold in the ranges the banks came from changed (a
// write-back): kept for the steps that bring those sources back.
void RememberHeldRanges();

// Keeps what changed since the last step as one new step, dropping the steps
// ahead of the current one and the oldest beyond kHistoryDepth. False, with no
// step, when nothing changed.
bool RecordHistoryStep();

// Step back or forward by one step; changes made since the last step are
// recorded first (so a pending change is never lost, and drops the steps
// ahead). False when there was no step to take. Empties the one-level undo
// log, whose pixels may no longer be those its drawing left.
bool StepBackInHistory();
bool StepForwardInHistory();

int HistoryStepsBack();
int HistoryStepsForward();
// Bytes held by the recorded steps.
std::size_t HistoryBytes();

// A save: the bank or the palette as it is now is what its file holds. No
// step back or forward changes that mark (the save is no step), and marks
// that older steps would bring back for it are forgotten.
void MarkBankSaved(int bank);
void MarkPaletteSaved();
// The same for one palette entry (0..255), written back into a file's range.
void MarkPaletteEntrySaved(int entry);
// A load: the bank or one palette entry (0..255) as it is now is what was
// last loaded. The next recorded step holds the change of the marks with the
// change of the work, so stepping back over the load brings back the marks
// of before it, and stepping forward the load's again.
void MarkBankLoaded(int bank);
void MarkPaletteEntryLoaded(int entry);
// Whether the bank or the palette differs from what was last loaded or saved.
bool BankUnsaved(int bank);
bool PaletteUnsaved();
bool PaletteEntryUnsaved(int entry);
// The map (work/WorkMap.h) as it is now is what its file holds (a save or a
// load); whether it differs from that.
void MarkMapSaved();
bool MapUnsaved();
bool AnythingUnsaved();

// Grows whenever the work or what counts as saved changes: recorded steps,
// steps back and forward, saves, loads, restores.
std::uint64_t WorkSerial();

// The whole work: the banks (bank by bank, row by row, 128 bytes a row), the
// palette entries 0..255, and what was last loaded or saved of both.
struct WorkSnapshot {
    std::vector<std::uint8_t> banks = std::vector<std::uint8_t>(kAllBankPixels);
    std::array<std::uint32_t, 256> palette{};
    std::vector<std::uint8_t> savedBanks = std::vector<std::uint8_t>(kAllBankPixels);
    std::array<std::uint32_t, 256> savedPalette{};
    // The ranges of files that banks and palette entries were taken from.
    TileSources sources;
    // The map with the banks' palette rows (EncodeMapPart), and the map as
    // last loaded or saved (EncodeMapFile); empty in a copy that knows none.
    std::vector<std::uint8_t> mapPart;
    std::vector<std::uint8_t> savedMap;
};

// The work as it stands now.
WorkSnapshot CaptureWork();
// Writes the snapshot's banks and palette into the stores, and takes its
// saved parts as what was last loaded or saved, as one step of the history.
void RestoreWork(const WorkSnapshot& work);
