#include "StartFiles.h"

#include "CbbCodec.h"
#include "EditorState.h"
#include "FileIo.h"
#include "GcbCodec.h"
#include "History.h"
#include "Messages.h"
#include "Palette.h"
#include "Panes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef PIXORIA_SAMPLES_FROM_BINDIR
#define PIXORIA_SAMPLES_FROM_BINDIR "../share/pixoria/samples"
#endif

namespace {

const char* const kSampleFiles[] = {"sample.gcb", "sample.cbb", "sample.bmp", "back.bmp"};

bool IsPaletteFile(const QString& path)
{
    return path.endsWith(QLatin1String(".gcb"), Qt::CaseInsensitive);
}

// The whole decoder input of a named file, or nothing when the file cannot be
// read or is shorter; bytes beyond it are ignored.
std::optional<QByteArray> ReadExactly(const QString& path, std::size_t bytes)
{
    auto content = platform::ReadFileBounded(path, bytes);
    if (!content || static_cast<std::size_t>(content->size()) != bytes) return std::nullopt;
    return content;
}

}  // namespace

StartRequest ParseStartArguments(const QStringList& arguments)
{
    StartRequest request;
    bool options = true;
    for (const QString& argument : arguments) {
        if (options && argument == QLatin1String("--")) {
            options = false;
        } else if (options && argument == QLatin1String("--user-folder")) {
            request.userFolder = true;
        } else if (!argument.isEmpty()) {
            request.files.append(QFileInfo(argument).absoluteFilePath());
        }
    }
    return request;
}

QString UserFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1String("/pixoria");
}

QString InstalledSamplesFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(PIXORIA_SAMPLES_FROM_BINDIR));
}

bool EnterUserFolder(const QString& folder, const QString& samples)
{
    if (!QDir().mkpath(folder)) return false;
    const QDir target(folder);
    for (const char* name : kSampleFiles) {
        const QString to = target.filePath(QLatin1String(name));
        // A dangling link is the user's too: leave it alone.
        const QFileInfo existing(to);
        if (existing.exists() || existing.isSymLink()) continue;
        QFile::copy(QDir(samples).filePath(QLatin1String(name)), to);
    }
    return QDir::setCurrent(folder);
}

void ReadNamedFiles(const QStringList& files)
{
    if (files.isEmpty() || !editor.canvas) return;
    std::size_t nextBank = 0;
    for (const QString& path : files) {
        if (IsPaletteFile(path)) {
            if (const auto palette = ReadExactly(path, kGcbFileBytes)) {
                DecodeGcbPalette(std::span<const std::uint8_t, kGcbFileBytes>(
                    reinterpret_cast<const std::uint8_t*>(palette->constData()), kGcbFileBytes));
                MarkPaletteSaved();
            } else {
                platform::ShowMessage(QCoreApplication::translate("TForm2", "ＧＣＢファイルの読込に失敗しました。"));
            }
            continue;
        }
        const std::size_t bank = nextBank++;
        const auto tiles = bank < editor.bankRects.size() ? ReadExactly(path, kCbbFileBytes) : std::nullopt;
        if (tiles) {
            const Rect& origin = editor.bankRects[bank];
            DecodeCbbBank(origin.left, origin.top,
                          std::span<const std::uint8_t, kCbbFileBytes>(
                              reinterpret_cast<const std::uint8_t*>(tiles->constData()), kCbbFileBytes));
            MarkBankSaved(static_cast<int>(bank));
        } else {
            platform::ShowMessage(QCoreApplication::translate("TForm2", "ＣＢＢファイルの読込に失敗しました。"));
        }
    }
    RepaintPanes();
    PaintPaletteStrip();
}
