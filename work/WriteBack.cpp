#include "work/WriteBack.h"

#include "formats/ColourWords.h"
#include "formats/RangeUnits.h"
#include "formats/TileArrangement.h"
#include "platform/files/BoundedRead.h"
#include "work/EditorState.h"
#include "work/History.h"
#include "work/PictureCanvas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>

namespace {

using BankImage = std::array<std::uint8_t, kBankPixels>;
using formats::kTileSide;
constexpr int kTilesPerRow = formats::kBankSide / kTileSide;

BankImage BankPixels(int bank)
{
    BankImage pixels;
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    for (int y = 0; y < formats::kBankSide; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(y) * formats::kBankSide], &CanvasPixel(editor.canvas, r.left, r.top + y),
                    formats::kBankSide);
    return pixels;
}

// Calls `visit(pixel)` for each pixel of the bank tile where file tile n goes.
template <typename Visit>
void ForEachPixelOfTile(int bank, formats::TileArrangement arrangement, int n, Visit visit)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    const int at = formats::BankTileOf(arrangement, n);
    const int left = (at % kTilesPerRow) * kTileSide;
    const int top = (at / kTilesPerRow) * kTileSide;
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x) visit(left + x, top + y, CanvasPixel(editor.canvas, r.left + left + x, r.top + top + y));
}

// One range to write back: its units (tiles or words) and the bytes the
// file held, how the drawing gives its bytes, and how the file's bytes of
// some units go back into the drawing.
struct RangeWrite {
    WrittenRangeName name;
    formats::RangeUnits units;
    std::vector<std::uint8_t>& held;
    files::FileSeen& seen;
    std::function<std::vector<std::uint8_t>()> drawn;
    std::function<void(const std::vector<int>& units, std::span<const std::uint8_t> disk)> reload;
    int written = 0;
    bool skipped = false;  // the user kept the work: nothing of it written
};

struct TooShort {};
struct ChangedOnDisk {
    std::vector<int> units;
    std::vector<std::uint8_t> disk;
};

// The units the drawing changed against the bytes held. A range restored
// from a recovery copy that kept no bytes takes what the file holds now.
std::vector<int> UnitsToWrite(RangeWrite& write, const std::vector<std::uint8_t>& drawn)
{
    if (write.held.size() != write.units.bytes()) {
        write.held.assign(write.units.bytes(), 0);
        const files::PartReader file(write.name.path);
        if (!file.ReadAt(write.name.offset, write.held.data(), write.held.size())) write.held.clear();
    }
    if (write.held.empty()) return {};
    return write.units.Differing(write.held, drawn);
}

// Asks about the drawn units another program changed, and acts on the
// answer; false when the user keeps the work.
bool SettleConflict(RangeWrite& write, WriteBackQuestions& questions, const ChangedOnDisk& conflict,
                    const std::vector<std::uint8_t>& drawn)
{
    switch (questions.AskAboutConflict(write.name, conflict.units)) {
    case ConflictAnswer::Keep: return false;
    case ConflictAnswer::Reload: write.reload(conflict.units, conflict.disk); break;
    case ConflictAnswer::Overwrite: {
        // The bytes the other program changed that the drawing changes again.
        std::size_t lost = 0;
        for (std::size_t byte = 0; byte < write.units.bytes(); ++byte)
            lost += std::binary_search(conflict.units.begin(), conflict.units.end(), write.units.UnitOf(byte)) &&
                            conflict.disk[byte] != write.held[byte] && drawn[byte] != conflict.disk[byte]
                        ? 1
                        : 0;
        if (!questions.ConfirmOverwrite(write.name, lost)) return false;
        break;
    }
    }
    // The file's bytes of those units are now the ones known; the write
    // compares against them once more, under the lock.
    write.units.CopyUnits(conflict.units, conflict.disk, write.held);
    return true;
}

// Before anything is written: the units another program changed, as the
// file holds them now, asked about. False when the user keeps the work.
bool AskBeforeWriting(RangeWrite& write, WriteBackQuestions& questions)
{
    for (;;) {
        const std::vector<std::uint8_t> drawn = write.drawn();
        const std::vector<int> units = UnitsToWrite(write, drawn);
        if (units.empty()) return true;
        std::vector<std::uint8_t> disk(write.units.bytes());
        const files::PartReader file(write.name.path);
        // A file that cannot be read now says why when it is written.
        if (!file.ReadAt(write.name.offset, disk.data(), disk.size())) return true;
        ChangedOnDisk conflict{write.units.DifferingAmong(units, write.held, disk), std::move(disk)};
        if (conflict.units.empty()) return true;
        if (!SettleConflict(write, questions, conflict, drawn)) return false;
    }
}

enum class Attempt { Written, Conflict, Stopped };

// One try under the lock: the units to write are written when the file
// still holds the held bytes in each of them; otherwise nothing is.
Attempt TryWrite(RangeWrite& write, WriteBackQuestions& questions, const std::vector<std::uint8_t>& drawn,
                 const std::vector<int>& units, ChangedOnDisk& conflict, WriteBackReport& report)
{
    files::PatchReport patched;
    files::PatchOptions options;
    options.report = &patched;
    options.waiting = [&questions] { return questions.Waiting(); };
    std::optional<files::PatchFailure> failure;
    bool otherUnitsChanged = false;
    try {
        failure = files::PatchFile(
            write.name.path,
            [&](std::uint64_t size) {
                if (write.name.offset > size || write.units.bytes() > size - write.name.offset) throw TooShort{};
                return files::PatchRange{write.name.offset, write.units.bytes()};
            },
            [&](std::span<std::uint8_t> disk) {
                std::vector<int> differing = write.units.DifferingAmong(units, write.held, disk);
                if (!differing.empty()) throw ChangedOnDisk{std::move(differing), {disk.begin(), disk.end()}};
                otherUnitsChanged = !write.units.Differing(write.held, disk).empty();
                write.units.CopyUnits(units, drawn, disk);
            },
            options);
    } catch (const TooShort&) {
        failure = files::PatchFailure{};
        failure->kind = files::PatchFailure::Kind::Changed;
    } catch (ChangedOnDisk& found) {
        questions.WaitOver();
        conflict = std::move(found);
        return Attempt::Conflict;
    }
    questions.WaitOver();
    if (failure) {
        if (failure->kind != files::PatchFailure::Kind::Cancelled) report.failed.push_back({write.name, *failure});
        return Attempt::Stopped;
    }
    write.units.CopyUnits(units, drawn, write.held);
    write.written += static_cast<int>(units.size());
    if ((otherUnitsChanged || patched.before != write.seen) &&
        std::find(report.changedElsewhere.begin(), report.changedElsewhere.end(), write.name.path) ==
            report.changedElsewhere.end())
        report.changedElsewhere.push_back(write.name.path);
    // The program's own write is no change made elsewhere: every range of
    // the file last seen as it stood before it now knows it as it stands.
    for (std::optional<BankSource>& source : tileSources.banks)
        if (source && source->path == write.name.path && source->seen == patched.before) source->seen = patched.after;
    for (PaletteSource& range : tileSources.palette)
        if (range.path == write.name.path && range.seen == patched.before) range.seen = patched.after;
    write.seen = patched.after;
    return Attempt::Written;
}

// Writes one range, asking again only about units changed on disk since
// the questions were answered. True when the file holds the drawing.
bool WriteRange(RangeWrite& write, WriteBackQuestions& questions, WriteBackReport& report)
{
    for (;;) {
        const std::vector<std::uint8_t> drawn = write.drawn();
        const std::vector<int> units = UnitsToWrite(write, drawn);
        if (write.held.empty()) {
            files::PatchFailure failure;
            failure.kind = files::PatchFailure::Kind::Changed;
            report.failed.push_back({write.name, failure});
            return false;
        }
        if (units.empty()) return true;
        ChangedOnDisk conflict;
        switch (TryWrite(write, questions, drawn, units, conflict, report)) {
        case Attempt::Written: return true;
        case Attempt::Stopped: return false;
        case Attempt::Conflict: break;
        }
        if (!SettleConflict(write, questions, conflict, drawn)) return false;
    }
}

RangeWrite BankWrite(int bank, BankSource& source)
{
    RangeWrite write{{source.path, source.offset, bank, 0, source.tiles},
                     formats::RangeUnits::OfTiles(source.layout, source.tiles),
                     source.held,
                     source.seen,
                     {},
                     {}};
    write.drawn = [bank, &source, units = write.units] {
        std::vector<std::uint8_t> bytes = source.held.size() == units.bytes() ? source.held : std::vector<std::uint8_t>(units.bytes(), 0);
        const BankImage now = BankPixels(bank);
        formats::EncodeArrangedTiles(source.layout, source.arrangement, now.data(), formats::kBankSide, source.tiles, bytes);
        return bytes;
    };
    write.reload = [bank, &source](const std::vector<int>& tiles, std::span<const std::uint8_t> disk) {
        BankImage fromFile;
        formats::DecodeArrangedTiles(source.layout, source.arrangement, disk, source.tiles, fromFile.data(), formats::kBankSide);
        for (const int n : tiles)
            ForEachPixelOfTile(bank, source.arrangement, n, [&](int x, int y, std::uint8_t& pixel) {
                pixel = fromFile[static_cast<std::size_t>(y) * formats::kBankSide + static_cast<std::size_t>(x)];
            });
    };
    return write;
}

RangeWrite PaletteWrite(PaletteSource& source)
{
    const std::size_t wordBytes = formats::ColourWordInfo(source.format).bytes;
    RangeWrite write{{source.path, source.offset, -1, source.first, source.count},
                     formats::RangeUnits::OfWords(source.count, wordBytes),
                     source.held,
                     source.seen,
                     {},
                     {}};
    // Each entry as a word of the range's format over the bytes held, each
    // channel's top bits as the editor's SAVE keeps them; the file's bits of
    // each word stay.
    write.drawn = [&source, wordBytes, units = write.units] {
        std::vector<std::uint8_t> bytes = source.held.size() == units.bytes() ? source.held : std::vector<std::uint8_t>(units.bytes(), 0);
        for (int i = 0; i < source.count; ++i)
            formats::PutColourWord(source.format, ColorTable[static_cast<std::size_t>(source.first + i)],
                                   std::span(bytes).subspan(wordBytes * static_cast<std::size_t>(i), wordBytes),
                                   formats::Narrowing::TopBits);
        return bytes;
    };
    write.reload = [&source](const std::vector<int>& words, std::span<const std::uint8_t> disk) {
        const formats::Palette colours = formats::ColoursFromWords(disk, source.offset, source.format);
        for (const int i : words)
            ColorTable[static_cast<std::size_t>(source.first + i)] = colours.colours[static_cast<std::size_t>(i)];
    };
    return write;
}

bool PaletteRangeUnsaved(const PaletteSource& source)
{
    for (int i = 0; i < source.count; ++i)
        if (PaletteEntryUnsaved(source.first + i)) return true;
    return false;
}

// Keeps the low bits the layout holds of every pixel of the source's tiles.
void KeepLowBitsInBank(int bank, const BankSource& source)
{
    const auto mask = static_cast<std::uint8_t>((1u << formats::LayoutInfo(source.layout).bits) - 1);
    for (int n = 0; n < source.tiles; ++n)
        ForEachPixelOfTile(bank, source.arrangement, n, [mask](int, int, std::uint8_t& pixel) { pixel &= mask; });
}

}  // namespace

WriteBackReport WriteBackRanges(WriteBackQuestions& questions)
{
    WriteBackReport report;
    if (!editor.canvas) return report;
    report.anyTaken = !tileSources.empty();
    std::vector<int> banks;
    for (int bank = 0; bank < kBankCount; ++bank) {
        if (!BankUnsaved(bank)) continue;
        if (tileSources.banks[static_cast<std::size_t>(bank)])
            banks.push_back(bank);
        else
            report.notFromFiles.push_back(bank);
    }
    std::vector<PaletteSource*> ranges;
    for (PaletteSource& range : tileSources.palette)
        if (PaletteRangeUnsaved(range)) ranges.push_back(&range);
    report.anyUnsaved = !banks.empty() || !ranges.empty();

    // Every pixel too wide, bank by bank, before anything is written: going
    // back at any of them writes nothing.
    std::vector<int> lowBits;
    for (const int bank : banks) {
        const BankSource& source = *tileSources.banks[static_cast<std::size_t>(bank)];
        const BankImage pixels = BankPixels(bank);
        BankImage fileOrder;
        formats::BankInFileOrder(source.arrangement, pixels.data(), formats::kBankSide, fileOrder.data());
        const formats::WidePixels wide =
            formats::FindWidePixels(source.layout, fileOrder.data(), formats::kBankSide, source.tiles);
        if (wide.count == 0) continue;
        if (!questions.KeepLowBits(bank, source, wide)) {
            report.wentBack = true;
            return report;
        }
        lowBits.push_back(bank);
    }
    // The screen shows what goes to the disk.
    for (const int bank : lowBits) KeepLowBitsInBank(bank, *tileSources.banks[static_cast<std::size_t>(bank)]);

    std::vector<RangeWrite> writes;
    for (const int bank : banks) writes.push_back(BankWrite(bank, *tileSources.banks[static_cast<std::size_t>(bank)]));
    for (PaletteSource* range : ranges) writes.push_back(PaletteWrite(*range));
    // Every question about tiles another program changed, before the first byte.
    for (RangeWrite& write : writes) write.skipped = !AskBeforeWriting(write, questions);
    for (RangeWrite& write : writes) {
        if (write.skipped || !WriteRange(write, questions, report)) continue;
        report.written.push_back({write.name, write.written});
        if (write.name.bank >= 0) {
            MarkBankSaved(write.name.bank);
        } else {
            for (int i = 0; i < write.name.count; ++i) MarkPaletteEntrySaved(write.name.first + i);
        }
    }
    // What the files hold now, for an undo or redo that brings a source back.
    RememberHeldRanges();
    return report;
}
