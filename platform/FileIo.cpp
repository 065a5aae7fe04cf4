#include "FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes a descriptor when the read is done, however it ends.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

}  // namespace

std::optional<QByteArray> ReadFileBounded(const QString& path, std::size_t limit)
{
    const QByteArray name = QFile::encodeName(path);
    // Only regular files are read: opening a FIFO waits for a writer and a
    // device may never end. The type is checked before opening, and again on
    // the open descriptor in case the name was replaced in between.
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    QByteArray bytes(static_cast<qsizetype>(limit), Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(file.fd, bytes.data() + total, static_cast<std::size_t>(bytes.size() - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        total += got;
    }
    bytes.truncate(total);
    return bytes;
}

std::optional<QByteArray> ReadFilePrefix(const QString& path, std::size_t needed)
{
    auto bytes = ReadFileBounded(path, needed);
    if (!bytes || static_cast<std::size_t>(bytes->size()) < needed) return std::nullopt;
    return bytes;
}

QString WithExtensionInAnyCase(const QString& path)
{
    const QFileInfo wanted(path);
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
        if (candidate.size() == fileName.size() && candidate.startsWith(stem, Qt::CaseSensitive) &&
            candidate.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0)
            return folder.filePath(candidate);
    }
    return path;
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() &&
                         file.commit();
    if (written) return true;
    if (error) *error = file.errorString();
    file.cancelWriting();  // the temporary goes with the object
    return false;
}

}  // namespace platform
