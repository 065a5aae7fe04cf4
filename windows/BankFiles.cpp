/*
 * Saves a tile bank, the palette or both, and works out the file names involved.
 * SaveBankAndPalette does the writing for the other save functions: it encodes what was asked for
 * into memory, hands the files to one atomic write, and marks the bank and palette as saved only
 * once that write has succeeded.
 */
#include "windows/BankFiles.h"

#include "platform/FileIo.h"
#include "platform/files/FileNames.h"
#include "work/CbbCodec.h"
#include "work/EditorState.h"
#include "work/GcbCodec.h"
#include "work/History.h"

#include <QFile>

#include <array>
#include <vector>

namespace {

QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace

QString ReplaceExtension(const QString& name, const QString& extension)
{
    return QFile::decodeName(
        QByteArray::fromStdString(files::WithExtension(QFile::encodeName(name).toStdString(), extension.toStdString())));
}

QString SaveTargetName(const QString& name)
{
    // The rule that loading follows, so a name saved is the file loaded.
    return platform::WithExtensionInAnyCase(name);
}

SaveOutcome SaveBankAndPalette(const QString& cbbName, int bank, const QString& gcbName)
{
    QList<platform::FileToSave> files;
    // The writer reports a failure as a position in `files`, and positions shift when no bank is
    // saved: with the palette alone, position 0 is kind 1.
    std::vector<int> kinds;  // 0 the bank, 1 the palette, for each file
    if (!cbbName.isEmpty()) {
        std::array<std::uint8_t, kCbbFileBytes> bytes;
        const Rect& source = editor.bankRects[static_cast<std::size_t>(bank)];
        EncodeCbbBank(source.left, source.top, bytes);
        files.append({cbbName, Bytes(bytes.data(), bytes.size())});
        kinds.push_back(0);
    }
    if (!gcbName.isEmpty()) {
        std::array<std::uint8_t, kGcbFileBytes> bytes;
        EncodeGcbPalette(bytes);
        files.append({gcbName, Bytes(bytes.data(), bytes.size())});
        kinds.push_back(1);
    }
    const platform::SaveResult result = platform::WriteFilesAtomic(files);
    SaveOutcome outcome;
    if (!result.ok()) {
        outcome.failed = kinds[static_cast<std::size_t>(result.failed)];
        return outcome;
    }
    outcome.writtenInPlace = result.writtenInPlace;
    // Reached only after a successful write, so a failed save leaves the saved marks as they were.
    if (!cbbName.isEmpty()) MarkBankSaved(bank);
    if (!gcbName.isEmpty()) MarkPaletteSaved();
    return outcome;
}

bool SaveCbbBankFile(const QString& name, int bank)
{
    return SaveBankAndPalette(name, bank, {}).ok();
}

bool SaveGcbPaletteFile(const QString& name)
{
    // The 0 is a filler: with an empty bank name the bank number is not used.
    return SaveBankAndPalette({}, 0, name).ok();
}
