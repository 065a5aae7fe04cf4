#include "FileIo.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

std::optional<QByteArray> ReadFileBounded(const QString& path, std::size_t limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(limit), Qt::Uninitialized);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const qint64 got = file.read(bytes.data() + total, bytes.size() - total);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        total += got;
    }
    bytes.truncate(total);
    return bytes;
}

bool WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace platform
