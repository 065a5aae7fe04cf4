#include "BankFiles.h"

#include "CbbCodec.h"
#include "EditorState.h"
#include "FileIo.h"
#include "GcbCodec.h"
#include "History.h"

#include <array>

namespace {

QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace

QString ReplaceExtension(const QString& name, const QString& extension)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder's name (my.dir/hero) is no extension.
    if (dot < 0 || name.indexOf(QLatin1Char('/'), dot) >= 0) return name + extension;
    return name.left(dot) + extension;
}

QString SaveTargetName(const QString& name)
{
    // The rule that loading follows, so a name saved is the file loaded.
    return platform::WithExtensionInAnyCase(name);
}

bool SaveCbbBankFile(const QString& name, int bank)
{
    std::array<std::uint8_t, kCbbFileBytes> bytes;
    const Rect& source = editor.bankRects[static_cast<std::size_t>(bank)];
    EncodeCbbBank(source.left, source.top, bytes);
    if (!platform::WriteFileAtomic(name, Bytes(bytes.data(), bytes.size()))) return false;
    MarkBankSaved(bank);
    return true;
}

bool SaveGcbPaletteFile(const QString& name)
{
    std::array<std::uint8_t, kGcbFileBytes> bytes;
    EncodeGcbPalette(bytes);
    if (!platform::WriteFileAtomic(name, Bytes(bytes.data(), bytes.size()))) return false;
    MarkPaletteSaved();
    return true;
}
