#pragma once
// The one way files come into the work: the start-up samples, the load window,
// Ctrl+O, files named on the command line or dropped on the main window, and
// recovery copies. Every route reads a file here, which tells its kind, bounds
// the read and decodes it without touching the work; then TakeIncomingFiles
// asks before anything unsaved would be replaced, writes the banks and the
// palette, marks what came in as loaded and records the whole as one step.
//
// Which kind a file is, is formats::TellFileKind's to say: a palette or a bank
// by its name (.gcb, .cbb in any case) or, without such a name, only when its
// content can be one (512 or 16384 bytes) and is not plainly something else
// (text, a picture, an archive). Indexed PNGs of 128x128 (a bank) or 512x256 (all eight banks) bring the
// palette entries their PLTE holds; the other entries keep their colours, and
// a colour that 15 bits cannot hold is taken as the nearest one they can.

#include "work/History.h"
#include "work/TileSources.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// How a file is to be taken.
enum class IncomingKind {
    Any,       // told by its name and content (opened or dropped files)
    Bank,      // a CBB file (the load window): its first 16384 bytes
    Palette,   // a GCB file (the load window): its first 512 bytes
};

// What a refusal's headline names: the kind the file was tried as.
enum class TriedKind { Bank, Palette, Picture, Recovery, Unknown };

struct IncomingBank {
    int bank = 0;
    std::vector<std::uint8_t> cbb;     // a CBB file image, or
    std::vector<std::uint8_t> pixels;  // 128x128 indices, row by row
    std::optional<BankSource> source;  // the range of a file it comes from
};

// One file read and decoded, not yet part of the work.
struct IncomingFile {
    QString path;
    TriedKind tried = TriedKind::Unknown;
    QString refusal;  // why it cannot be taken; empty when it can
    std::vector<IncomingBank> banks;
    std::array<std::uint32_t, 256> colours{};
    std::bitset<256> setsColour;  // the palette entries it brings
    int roundedColours = 0;       // of those, taken as the nearest 15-bit colour
    std::optional<WorkSnapshot> recovery;
    std::optional<PaletteSource> paletteSource;  // colour words of a file's range
    QDateTime modified;

    bool ok() const { return refusal.isEmpty(); }
    int banksTaken() const { return static_cast<int>(banks.size()); }
};

// Reads `path` as `kind`; banks are placed from `firstBank` on (a sheet takes
// all eight). A file that cannot be taken comes back with its refusal.
IncomingFile ReadIncomingFile(const QString& path, IncomingKind kind, int firstBank);

// Whether `path` would be read as a recovery copy: not named as a bank or a
// palette, and named ".recovery" or starting with the copy's header.
bool LooksLikeRecoveryCopy(const QString& path);

// The same for bytes already read, as a bank or a palette: the start-up
// samples, whose read has rules of its own.
IncomingFile IncomingFromBytes(const QByteArray& bytes, IncomingKind kind, int bank);

// How TakeIncomingFiles treats the work it replaces.
enum class TakeMode {
    StartOfWork,  // the start: nothing to ask, and the caller starts the history
    Replace,      // asks before unsaved work is replaced; what came in counts as loaded
};

// Writes the files that can be taken into the work, in order. With
// TakeMode::Replace, when a bank or palette entry they replace has unsaved
// changes, one question names them; No changes nothing. A recovery copy asks
// its own question first. Records one step of the history and shows the work
// anew. False when nothing was taken.
bool TakeIncomingFiles(std::span<const IncomingFile> files, TakeMode mode = TakeMode::Replace);

// Every refusal of `files` in one text: the headline of each kind tried, then
// "NAME: REASON" for each file; and a line for colours that were rounded.
// Empty when there is nothing to say.
QString IncomingReport(std::span<const IncomingFile> files);

// The headline of a failed read of `kind` ("ＣＢＢファイルの読込に失敗しました。", ...).
QString RefusalHeadline(TriedKind kind);

// The question before a recovery copy last written at `modified` is restored.
QString RestoreQuestion(const QDateTime& modified);
