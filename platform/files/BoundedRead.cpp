#include "platform/files/BoundedRead.h"

#include "platform/files/Descriptor.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/WriteSteps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace files {

namespace {

constexpr std::size_t kStreamChunk = 64 * 1024;

ReadResult Failed(ReadFailure failure, int error = 0)
{
    ReadResult result;
    result.failure = failure;
    result.error = error;
    return result;
}

// Reads until the end or until `cap` bytes are in. The buffer starts at
// `expected` bytes (what the file says it holds, plus one to notice growth)
// and grows only as bytes keep coming.
ReadResult ReadUpTo(int fd, std::size_t cap, std::size_t expected)
{
    ReadResult result;
    std::vector<std::uint8_t>& bytes = result.bytes;
    bytes.resize(std::min(cap, expected));
    std::size_t total = 0;
    while (total < cap) {
        if (total == bytes.size()) bytes.resize(std::min(cap, std::max(2 * bytes.size(), kStreamChunk)));
        const ssize_t got = ::read(fd, bytes.data() + total, bytes.size() - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.failure = ReadFailure::Read;
            result.error = errno;
            break;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    bytes.resize(total);
    return result;
}

ReadResult ReadWhole(int fd, std::size_t limit)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Failed(ReadFailure::Open, errno);
    if (S_ISDIR(info.st_mode)) return Failed(ReadFailure::Folder);
    const bool regular = S_ISREG(info.st_mode);
    const auto stated = static_cast<std::uint64_t>(info.st_size);
    if (regular && stated > limit) {
        ReadResult result = Failed(ReadFailure::TooLarge);
        result.size = stated;
        return result;
    }
    // One byte past the bound tells a file that grew, or a stream, that holds more.
    ReadResult result = ReadUpTo(fd, limit + 1, regular ? static_cast<std::size_t>(stated) + 1 : kStreamChunk);
    if (result.ok() && result.bytes.size() > limit) {
        result.bytes.clear();
        result.bytes.shrink_to_fit();
        result.failure = ReadFailure::TooLarge;
    }
    return result;
}

// Opens `path` for reading if it is a regular file, without blocking: opening
// a FIFO would wait for a writer and a device may never end. The type is
// checked before opening, and again on the open descriptor in case the name
// was replaced in between. -1 when it fails, with `failure` and `error` set.
int OpenRegular(const std::string& path, ReadFailure& failure, int& error, std::uint64_t& size)
{
    const auto fail = [&](ReadFailure why, int code) {
        failure = why;
        error = code;
        return -1;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return fail(ReadFailure::Open, errno);
    if (S_ISDIR(info.st_mode)) return fail(ReadFailure::Folder, 0);
    if (!S_ISREG(info.st_mode)) return fail(ReadFailure::NotRegular, 0);
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return fail(ReadFailure::Open, errno);
    if (::fstat(file.get(), &info) != 0) return fail(ReadFailure::Open, errno);
    if (!S_ISREG(info.st_mode)) return fail(ReadFailure::NotRegular, 0);
    size = static_cast<std::uint64_t>(info.st_size);
    return file.release();
}

}  // namespace

PartReader::PartReader(const std::string& path) : fd_(OpenRegular(path, failure_, error_, size_))
{
    if (!ok()) return;
    SettleLeftJournals(path);
    seen_ = SeenOfDescriptor(fd_.get());
}

void PartReader::SettleLeftJournals(const std::string& path)
{
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return;
    const JournalPlaces places =
        JournalPlacesFor(FollowLinks(path).value_or(path), info.st_dev, info.st_ino, info.st_nlink);
    if (!AnyJournalAt(places)) return;
    // Repairing needs write access and the lock, through a second
    // descriptor of this very file. A reader does not wait for the lock: a
    // patch under way holds it, and reads then see the bytes before it.
    const Descriptor writable(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat same {};
    const bool canWrite = writable.get() >= 0 && ::fstat(writable.get(), &same) == 0 && same.st_dev == info.st_dev &&
                          same.st_ino == info.st_ino;
    const int fd = canWrite ? writable.get() : fd_.get();
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    journals_ = SettleJournals(fd, locked, canWrite, places);
    if (locked) (void)::flock(fd, LOCK_UN);
}

bool PartReader::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) const
{
    int error = 0;
    if (!ok() || !steps::ReadAllAt(fd_.get(), offset, std::span(into, count), error)) return false;
    for (const JournalOverlay& overlay : journals_.overlays) {
        const std::uint64_t from = std::max(offset, overlay.offset);
        const std::uint64_t to = std::min(offset + count, overlay.offset + overlay.bytes.size());
        if (from < to)
            std::copy_n(overlay.bytes.begin() + static_cast<std::ptrdiff_t>(from - overlay.offset), to - from,
                        into + (from - offset));
    }
    return true;
}

int PartReader::descriptor() const
{
    return fd_.get();
}

ReadResult ReadFilePrefix(const std::string& path, std::size_t limit)
{
    const PartReader file(path);
    if (!file.ok()) return Failed(file.failure(), file.error());
    return ReadUpTo(file.descriptor(), limit, static_cast<std::size_t>(file.size()) + 1);
}

ReadResult ReadWholeFile(const std::string& path, std::size_t limit)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return Failed(errno == EISDIR ? ReadFailure::Folder : ReadFailure::Open, errno);
    return ReadWhole(file.get(), limit);
}

ReadResult ReadWholeDescriptor(int fd, std::size_t limit)
{
    return ReadWhole(fd, limit);
}

ReadResult ReadStreamPart(int fd, std::uint64_t skip, std::size_t count)
{
    std::vector<std::uint8_t> dropped(static_cast<std::size_t>(std::min<std::uint64_t>(skip, kStreamChunk)));
    std::uint64_t skipped = 0;
    while (skipped < skip) {
        const ssize_t got = ::read(fd, dropped.data(), static_cast<std::size_t>(std::min<std::uint64_t>(skip - skipped, dropped.size())));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Failed(ReadFailure::Read, errno);
        if (got == 0) {
            ReadResult ended;
            ended.size = skipped;
            return ended;
        }
        skipped += static_cast<std::uint64_t>(got);
    }
    ReadResult result = ReadUpTo(fd, count, std::min(count, kStreamChunk));
    if (result.ok() && result.bytes.size() < count) result.size = skip + result.bytes.size();
    return result;
}

}  // namespace files
