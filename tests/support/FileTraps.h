#pragma once
// Files that make reads and writes fail without relying on permission bits
// (the tests run as root in CI): FIFOs, sparse giants, a cap on file size.

#include "Facilities.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

// A FIFO with no writer: opening it for reading would wait for ever.
inline bool MakeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A sparse file of `size` bytes whose first bytes are `head`.
inline bool MakeSparseFile(const QString& path, std::int64_t size, const QByteArray& head)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(size);
}

inline bool WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes this process has read through read() and its kin so far, or none
// where /proc/self/io cannot be read.
inline std::optional<std::uint64_t> ProcessReadCount()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return std::nullopt;
}

inline std::uint64_t BytesReadByProcess()
{
    return ProcessReadCount().value_or(0);
}

// Whether the bytes read can be counted; when not, says so, and under
// CI=true fails the running test.
inline bool ReadsAreCounted()
{
    if (ProcessReadCount()) return true;
    ReportMissingFacility("/proc/self/io cannot be read, so the bytes a read costs are not checked");
    return false;
}

// While it lives, no file of this process may grow beyond `bytes`: a write
// past that fails with EFBIG, as on a full disk.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = previous_;
        capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

// The names in `folder`, sorted: to see that no temporary was left behind.
inline QStringList FolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
