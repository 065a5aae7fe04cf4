#include "platform/files/PatchFile.h"

#include "platform/files/Descriptor.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/WriteSteps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

namespace files {

namespace {

using namespace steps;

FileStamp StampFrom(const struct stat& info)
{
    return FileStamp{info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size), info.st_mtim.tv_sec,
                     info.st_mtim.tv_nsec};
}

PatchFailure Failed(PatchFailure::Kind kind, int error = 0, std::string step = {})
{
    return PatchFailure{kind, error, std::move(step)};
}

PatchFailure WriteFailed(std::string step, int error)
{
    return Failed(PatchFailure::Kind::Write, error, std::move(step));
}

// The file open for writing and locked, or why not. The name may come to
// stand for another file while we wait (another patcher replaced it): then
// the new one is opened and locked instead.
struct Locked {
    std::unique_ptr<Descriptor> fd;
    struct stat info {};
    std::optional<PatchFailure> failure;
};

Locked OpenLocked(const std::string& target, std::chrono::milliseconds wait)
{
    Locked locked;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Without blocking: a FIFO is refused, not waited on.
        locked.fd = std::make_unique<Descriptor>(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (locked.fd->get() < 0) {
            const int error = errno;
            locked.failure = Failed(error == EISDIR ? PatchFailure::Kind::Folder : PatchFailure::Kind::Open, error);
            struct stat info {};
            if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
                locked.failure = Failed(PatchFailure::Kind::NotRegular);
            return locked;
        }
        if (::fstat(locked.fd->get(), &locked.info) != 0) {
            locked.failure = Failed(PatchFailure::Kind::Open, errno);
            return locked;
        }
        if (!S_ISREG(locked.info.st_mode)) {
            locked.failure = Failed(PatchFailure::Kind::NotRegular);
            return locked;
        }
        if (::flock(locked.fd->get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                locked.failure = Failed(PatchFailure::Kind::Open, errno);
                return locked;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                locked.failure = Failed(PatchFailure::Kind::Busy);
                return locked;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        struct stat named {};
        if (::stat(target.c_str(), &named) == 0 && named.st_dev == locked.info.st_dev &&
            named.st_ino == locked.info.st_ino) {
            // Its size and last change as they are now, under the lock.
            if (::fstat(locked.fd->get(), &locked.info) != 0) locked.failure = Failed(PatchFailure::Kind::Open, errno);
            return locked;
        }
    }
}

// `length` bytes from `in` at `offset` to the end of `out`: in the kernel
// where it can (no copy through memory, a shared extent on file systems that
// have them), a megabyte at a time through memory where it cannot.
int CopyBytes(int in, std::uint64_t offset, int out, std::uint64_t length)
{
    auto from = static_cast<off_t>(offset);
    while (length > 0) {
        const ssize_t copied = ::copy_file_range(in, &from, out, nullptr, static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30)), 0);
        if (copied > 0) {
            length -= static_cast<std::uint64_t>(copied);
            continue;
        }
        if (copied < 0 && errno == EINTR) continue;
        if (copied == 0) return EIO;  // the file ended early: it changed under us
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF) return errno;
        break;
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 20)));
    while (length > 0) {
        const ssize_t got = ::pread(in, buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size())), from);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;
        std::size_t written = 0;
        if (const int error = WriteAll(out, std::span(buffer.data(), static_cast<std::size_t>(got)), written)) return error;
        from += got;
        length -= static_cast<std::uint64_t>(got);
    }
    return 0;
}

bool ReadRange(int fd, std::uint64_t offset, std::span<std::uint8_t> into, int& error)
{
    std::size_t total = 0;
    while (total < into.size()) {
        const ssize_t got = ::pread(fd, into.data() + total, into.size() - total, static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            return false;
        }
        total += static_cast<std::size_t>(got);
    }
    return true;
}

// Whether the locked file is still the one that was read, under its name.
bool Unchanged(int fd, const std::string& target, const FileStamp& read)
{
    struct stat now {};
    struct stat named {};
    return ::fstat(fd, &now) == 0 && StampFrom(now) == read && ::stat(target.c_str(), &named) == 0 &&
           named.st_dev == read.device && named.st_ino == read.inode;
}

std::optional<PatchFailure> WriteInPlace(int fd, const std::string& target, const FileStamp& read, PatchRange range,
                                         std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> old,
                                         bool holdSignals)
{
    if (!Unchanged(fd, target, read)) return Failed(PatchFailure::Kind::Changed);
    SlotHandle slot;
    {
        const SignalsHeld held;
        slot->fd = fd;
        slot->old = old.data();
        slot->oldSize = old.size();
        slot->oldOffset = range.offset;
        slot->truncate = false;
        slot.Set(kOldBytes, {}, {});
    }
    const auto putBack = [&](std::string step, int error) {
        const SignalsHeld held;
        Undo(*slot);
        slot.Set(kTaken, {}, {});
        (void)::fsync(fd);
        return WriteFailed(std::move(step), error);
    };
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t put = ::pwrite(fd, bytes.data() + total, bytes.size() - total, static_cast<off_t>(range.offset + total));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return putBack("byte " + std::to_string(range.offset + total), put < 0 ? errno : EIO);
        total += static_cast<std::size_t>(put);
    }
    if (::fsync(fd) != 0) return putBack("write", errno);
    SignalsHeld held;
    if (holdSignals) held.KeepForGood();
    slot.Set(kTaken, {}, {});
    return std::nullopt;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return StampFrom(info);
}

std::optional<PatchFailure> PatchFile(const std::string& path, const std::function<PatchRange(std::uint64_t size)>& plan,
                                      const std::function<void(std::span<std::uint8_t> range)>& patch,
                                      const PatchOptions& options)
{
    const SignalGuard guard;
    int error = 0;
    const std::optional<std::string> followed = path.empty() ? std::nullopt : FollowLinks(path, &error);
    if (!followed) return Failed(PatchFailure::Kind::Open, path.empty() ? ENOENT : error);
    const std::string& target = *followed;

    RemoveLeftoverTemporaries(FolderOf(target));
    const Locked locked = OpenLocked(target, options.lockWait);
    if (locked.failure) return locked.failure;
    const int fd = locked.fd->get();
    const FileStamp read = StampFrom(locked.info);
    if (options.expected && !(*options.expected == read)) return Failed(PatchFailure::Kind::Changed);

    const PatchRange range = plan(read.size);
    if (range.offset > read.size || range.length > read.size - range.offset) return Failed(PatchFailure::Kind::Read);
    std::vector<std::uint8_t> bytes(range.length);
    if (!ReadRange(fd, range.offset, bytes, error)) return Failed(PatchFailure::Kind::Read, error);
    const std::vector<std::uint8_t> old = bytes;
    patch(bytes);

    PatchReport report;
    report.after = read;
    const auto done = [&]() -> std::optional<PatchFailure> {
        struct stat after {};
        if (::stat(target.c_str(), &after) == 0) report.after = StampFrom(after);
        if (options.report) *options.report = report;
        return std::nullopt;
    };
    if (bytes == old) return done();
    report.changed = true;

    report.linked = locked.info.st_nlink > 1;
    std::string temporary;
    std::unique_ptr<Descriptor> temporaryLock;
    SlotHandle slot;
    std::unique_ptr<Descriptor> out;
    if (!report.linked) {
        out = std::make_unique<Descriptor>(CreateTemporary(slot, target, temporary, temporaryLock));
        if (out->get() < 0) {
            error = errno;
            if (error != EACCES && error != EPERM) return WriteFailed("create", error);
            report.folderLocked = true;
        }
    }
    if (report.linked || report.folderLocked) {
        report.inPlace = true;
        if (auto failure = WriteInPlace(fd, target, read, range, bytes, old, options.holdSignalsAfterCommit)) return failure;
        return done();
    }

    // A temporary with the whole new content; removed on any failure below.
    const auto discard = [&](std::optional<PatchFailure> failure) {
        const SignalsHeld held;
        Undo(*slot);
        slot.Set(kTaken, {}, {});
        return failure;
    };
    // The owner and group stay the file's as far as this user may give them
    // (root always); chown drops set-id bits, so the mode follows it.
    if (locked.info.st_uid != ::geteuid() || locked.info.st_gid != ::getegid())
        (void)::fchown(out->get(), ::geteuid() == 0 ? locked.info.st_uid : static_cast<uid_t>(-1), locked.info.st_gid);
    if (::fchmod(out->get(), locked.info.st_mode & 07777) != 0) return discard(WriteFailed("create", errno));
    const std::uint64_t rest = range.offset + range.length;
    std::size_t written = 0;
    if (const int failed = CopyBytes(fd, 0, out->get(), range.offset)) return discard(WriteFailed("write", failed));
    if (const int failed = WriteAll(out->get(), bytes, written))
        return discard(WriteFailed("byte " + std::to_string(range.offset + written), failed));
    if (const int failed = CopyBytes(fd, rest, out->get(), read.size - rest)) return discard(WriteFailed("write", failed));
    if (::fsync(out->get()) != 0 || !out->close()) return discard(WriteFailed("write", errno));

    // The last check, then the commit: from the rename on, the new file is
    // the target and a signal no longer takes the write back.
    if (!Unchanged(fd, target, read)) return discard(Failed(PatchFailure::Kind::Changed));
    {
        SignalsHeld held;
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            const int failed = errno;
            Undo(*slot);
            slot.Set(kTaken, {}, {});
            return WriteFailed("replace", failed);
        }
        slot.Set(kTaken, {}, {});
        if (options.holdSignalsAfterCommit) held.KeepForGood();
    }
    if (const int failed = SyncFolder(target)) return WriteFailed("flush folder", failed);
    return done();
}

}  // namespace files
