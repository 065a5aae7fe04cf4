#pragma once
// What the load and save windows do with files: the names they derive from
// the name chosen in a dialog, and reading and writing one bank or the palette.

#include <QString>
#include <QStringList>

// The file kinds of the load and save windows' radio group, in its order.
enum class BankFileKind { CbbAndGcb = 0, CbbOnly = 1, GcbOnly = 2, Bitmap = 3 };
// Whether the kind takes a bank file, and the palette's.
constexpr bool TakesBank(BankFileKind kind) { return kind == BankFileKind::CbbAndGcb || kind == BankFileKind::CbbOnly; }
constexpr bool TakesPalette(BankFileKind kind) { return kind == BankFileKind::CbbAndGcb || kind == BankFileKind::GcbOnly; }

// `name` with its extension replaced by `extension` (".CBB"). The extension is
// the part from the last "." of the name, provided no folder delimiter follows
// that dot; a name without one gets `extension` appended.
QString ReplaceExtension(const QString& name, const QString& extension);

// Files are read through IncomingFiles.h. A file written counts as what was
// last saved of its bank or the palette (see History.h).

// The file that a save under the derived name `name` (hero.CBB) writes: `name`
// itself, or an existing file whose name differs from it only in the case of
// its extension (hero.cbb). That file is then replaced under its own name, so
// no twin appears beside it and loading either name reads what was saved.
QString SaveTargetName(const QString& name);

// What a save did.
struct SaveOutcome {
    int failed = -1;             // 0 the bank's file, 1 the palette's could not be written; -1 none
    QStringList writtenInPlace;  // files written in place, their folder taking no temporary file
    bool ok() const { return failed < 0; }
};

// Writes bank `bank` to `cbbName` and the palette to `gcbName` (an empty name
// is not written) all or nothing: on failure both files are as they were.
SaveOutcome SaveBankAndPalette(const QString& cbbName, int bank, const QString& gcbName);

// Write bank `bank` or the palette to `name` atomically; false when that failed.
bool SaveCbbBankFile(const QString& name, int bank);
bool SaveGcbPaletteFile(const QString& name);
