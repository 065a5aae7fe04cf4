/*
 * Converts between Qt's strings and byte arrays and the file library's own types, and resolves
 * names whose extension differs in case. Paths pass through QFile::encodeName on the way in, and
 * system error codes come back as readable text. ReadFilePrefix builds on ReadFileBounded, and
 * WriteFileAtomic is a save of a one-element list.
 */
#include "platform/FileIo.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

namespace platform {

// The reads and writes themselves live in the file library without Qt, which
// the converter shares; these are its forms for Qt's names and byte arrays.

std::optional<QByteArray> ReadFileBounded(const QString& path, std::size_t limit)
{
    const files::ReadResult read = files::ReadFilePrefix(QFile::encodeName(path).toStdString(), limit);
    if (!read.ok()) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(read.bytes.data()), static_cast<qsizetype>(read.bytes.size()));
}

std::optional<QByteArray> ReadFilePrefix(const QString& path, std::size_t needed)
{
    auto bytes = ReadFileBounded(path, needed);
    // The bounded read returns what there is, so a short file shows up as a short array: with
    // needed = 16, a file of 10 bytes gives nullopt.
    if (!bytes || static_cast<std::size_t>(bytes->size()) < needed) return std::nullopt;
    return bytes;
}

QString WithExtensionInAnyCase(const QString& path)
{
    const QFileInfo wanted(path);
    // exists() follows links and is false for a dangling one; the second test keeps such a link's
    // own name instead of looking for another file.
    if (wanted.exists() || wanted.isSymLink()) return path;
    const QString fileName = wanted.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return path;
    // Names are compared by hand: the stem must match exactly, only the
    // extension may differ in case.
    const QString stem = fileName.left(dot + 1);
    const QString extension = fileName.mid(dot + 1);
    QDir folder = wanted.dir();
    folder.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    folder.setSorting(QDir::Name);
    for (const QString& candidate : folder.entryList()) {
        // For hero.CBB the dot is at 4 and the stem is "hero.", dot included: hero.cbb matches,
        // Hero.cbb fails on the stem and hero.cb on the length. Sorting by name settles which of
        // several matches is returned.
        if (candidate.size() == fileName.size() && candidate.startsWith(stem, Qt::CaseSensitive) &&
            candidate.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
            return folder.filePath(candidate);
    }
    return path;
}

SaveResult WriteFilesAtomic(const QList<FileToSave>& files)
{
    std::vector<files::FileToWrite> named;
    // The entries keep the order of `files`, so the indexes that come back in the failure and the
    // report can be used on the caller's list directly.
    for (const FileToSave& file : files)
        named.push_back({QFile::encodeName(file.path).toStdString(),
                         {reinterpret_cast<const std::uint8_t*>(file.bytes.constData()), static_cast<std::size_t>(file.bytes.size())}});
    files::WriteReport report;
    files::WriteOptions options;
    options.report = &report;
    options.brokenPipeFails = true;
    SaveResult result;
    // On failure the result carries the index and reason only; writtenInPlace stays empty.
    if (const auto failure = files::WriteFilesAtomic(named, options)) {
        result.failed = static_cast<int>(failure->file);
        result.error = QString::fromLocal8Bit(std::strerror(failure->error));
        return result;
    }
    for (const std::size_t index : report.writtenInPlace) result.writtenInPlace.append(files[static_cast<qsizetype>(index)].path);
    return result;
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error)
{
    const SaveResult result = WriteFilesAtomic({{path, bytes}});
    // `error` is left untouched on success, so callers should look at the return value first.
    if (!result.ok() && error) *error = result.error;
    return result.ok();
}

bool SameFile(const QString& a, const QString& b)
{
    return files::SameFile(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString());
}

}  // namespace platform
