#include "platform/files/PatchFile.h"

#include "platform/files/Descriptor.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/StateFolder.h"
#include "platform/files/WriteSteps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace files {

namespace {

using namespace steps;

PatchFailure Failed(PatchFailure::Kind kind, int error = 0, std::string step = {})
{
    PatchFailure failure;
    failure.kind = kind;
    failure.error = error;
    failure.step = std::move(step);
    return failure;
}

// "process 1234 (pixoria-convert)" for the process that holds a lock on the
// file, as /proc/locks tells; "" when it does not.
std::string LockHolder(const struct stat& info)
{
    std::ifstream locks("/proc/locks");
    std::string line;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    while (std::getline(locks, line)) {
        char kind[16] = {}, mode[16] = {}, access[16] = {}, file[64] = {};
        long pid = 0;
        if (line.find("->") != std::string::npos) continue;  // a waiter, not a holder
        if (std::sscanf(line.c_str(), "%*d: %15s %15s %15s %ld %63s", kind, mode, access, &pid, file) != 5) continue;
        if (std::string(kind) != "FLOCK" || std::string(file) != wanted || pid <= 0) continue;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
    }
    return {};
}

// The file open for writing and locked, or why not. The name may come to
// stand for another file while we wait (another program replaced it): then
// the new one is opened and locked instead.
struct Locked {
    std::unique_ptr<Descriptor> fd;
    struct stat info {};
    std::optional<PatchFailure> failure;
};

Locked OpenLocked(const std::string& target, const PatchOptions& options)
{
    Locked locked;
    const auto deadline = std::chrono::steady_clock::now() + options.lockWait;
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
            if (options.waiting && !options.waiting()) {
                locked.failure = Failed(PatchFailure::Kind::Cancelled);
                return locked;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                locked.failure = Failed(PatchFailure::Kind::Busy);
                locked.failure->holder = LockHolder(locked.info);
                return locked;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        struct stat named {};
        if (::stat(target.c_str(), &named) == 0 && named.st_dev == locked.info.st_dev &&
            named.st_ino == locked.info.st_ino) {
            // Its size as it is now, under the lock.
            if (::fstat(locked.fd->get(), &locked.info) != 0) locked.failure = Failed(PatchFailure::Kind::Open, errno);
            return locked;
        }
    }
}

// Writes the journal at the first of the file's places that takes a new
// file: beside it, else in the state folder (the other way round for a file
// with more than one name). Never over a file that is
// there (a journal refused earlier, or a user's file of that name). The
// place it took, or the failure.
std::optional<PatchFailure> PlaceJournal(const JournalPlaces& places, const SettledJournals& settled,
                                         std::span<const std::uint8_t> journal, unsigned readers, SlotHandle& slot,
                                         std::string& placed)
{
    int error = EEXIST;
    std::string tried;
    for (const bool beside : {!places.stateFirst, places.stateFirst}) {
        const std::string& place = beside ? places.beside : places.state;
        if (place.empty() || (beside ? settled.besideTaken : settled.stateTaken)) continue;
        tried = place;
        if (!beside) {
            if (const int failed = MakeFolders(FolderOf(place), 0700)) {
                error = failed;
                continue;
            }
        }
        {
            const SignalsHeld held;
            slot.Set(kTemporary, place, {});
        }
        error = WriteJournalAt(place, journal, readers);
        if (error == 0) {
            placed = place;
            return std::nullopt;
        }
        {
            const SignalsHeld held;
            slot.Set(kTaken, {}, {});
        }
        // A folder that takes no new file sends the journal to the next place.
        if (error != EEXIST && error != EACCES && error != EPERM && error != EROFS && error != ENAMETOOLONG &&
            error != ENOENT)
            return Failed(PatchFailure::Kind::Journal, error, place);
    }
    return Failed(PatchFailure::Kind::Journal, error, tried.empty() ? places.state : tried);
}

}  // namespace

std::optional<PatchFailure> PatchFile(const std::string& path, const std::function<PatchRange(std::uint64_t size)>& plan,
                                      const std::function<void(std::span<std::uint8_t> range)>& patch,
                                      const PatchOptions& options)
{
    const SignalGuard guard;
    int error = 0;
    const std::optional<std::string> followed = path.empty() ? std::nullopt : FollowLinks(path, &error);
    if (!followed) return Failed(PatchFailure::Kind::Open, path.empty() ? ENOENT : error);
    const std::string& target = *followed;

    const Locked locked = OpenLocked(target, options);
    if (locked.failure) return locked.failure;
    PatchPhase("locked");
    const int fd = locked.fd->get();
    PatchReport report;
    const JournalPlaces places = JournalPlacesFor(target, locked.info.st_dev, locked.info.st_ino, locked.info.st_nlink);
    const SettledJournals settled = SettleJournals(fd, true, true, places);
    report.settled = settled.outcomes;
    struct stat now {};
    const int stated = ::fstat(fd, &now) == 0 ? 0 : errno;
    report.before = stated == 0 ? SeenOf(now) : FileSeen{};
    const auto finish = [&](std::optional<PatchFailure> failure) {
        report.after = SeenOfDescriptor(fd);
        if (options.report) *options.report = report;
        return failure;
    };
    if (settled.failed) {
        const auto failed = std::find_if(settled.outcomes.begin(), settled.outcomes.end(), [](const JournalOutcome& o) {
            return o.kind == JournalOutcome::Kind::Failed;
        });
        return finish(Failed(PatchFailure::Kind::Journal, failed->error, failed->journal));
    }

    if (stated != 0) return finish(Failed(PatchFailure::Kind::Read, stated));
    const std::uint64_t size = report.before.size;
    const PatchRange range = plan(size);
    if (range.offset > size || range.length > size - range.offset) return finish(Failed(PatchFailure::Kind::Changed));
    std::vector<std::uint8_t> bytes(range.length);
    if (!ReadAllAt(fd, range.offset, bytes, error))
        return finish(Failed(error ? PatchFailure::Kind::Read : PatchFailure::Kind::Changed, error));
    const std::vector<std::uint8_t> old = bytes;
    patch(bytes);

    // Only the bytes from the first that changed to the last are written.
    const auto first = std::mismatch(bytes.begin(), bytes.end(), old.begin()).first - bytes.begin();
    if (first == static_cast<std::ptrdiff_t>(bytes.size())) return finish(std::nullopt);
    const auto last = bytes.size() - static_cast<std::size_t>(
                                         std::mismatch(bytes.rbegin(), bytes.rend(), old.rbegin()).first - bytes.rbegin());
    const std::span<const std::uint8_t> newBytes(bytes.data() + first, last - static_cast<std::size_t>(first));
    const std::span<const std::uint8_t> oldBytes(old.data() + first, newBytes.size());
    const std::uint64_t offset = range.offset + static_cast<std::uint64_t>(first);
    if (newBytes.size() > kJournalMaxRange) return finish(Failed(PatchFailure::Kind::Write, EFBIG, "write"));
    report.changed = true;
    report.writtenOffset = offset;
    report.writtenBytes = newBytes.size();

    JournalRecord record;
    record.device = static_cast<std::uint64_t>(locked.info.st_dev);
    record.inode = static_cast<std::uint64_t>(locked.info.st_ino);
    record.fileSize = size;
    record.offset = offset;
    record.oldSum = JournalChecksum(oldBytes);
    record.newSum = JournalChecksum(newBytes);
    record.old.assign(oldBytes.begin(), oldBytes.end());
    SlotHandle slot;
    std::string journal;
    // Whoever may read the file may read its old bytes in the journal.
    const unsigned readers = locked.info.st_mode & 0044;
    if (auto failure = PlaceJournal(places, settled, EncodeJournal(record), readers, slot, journal)) return finish(failure);
    report.journal = journal;
    report.journalInStateFolder = journal == places.state;
    PatchPhase("journal-flushed");

    // From here a signal puts the old bytes back and removes the journal.
    {
        const SignalsHeld held;
        slot->fd = fd;
        slot->old = oldBytes.data();
        slot->oldSize = oldBytes.size();
        slot->oldOffset = offset;
        slot->truncate = false;
        slot.Set(kOldBytes, journal, {});
    }
    const auto putBack = [&](std::string step, int failed) {
        const SignalsHeld held;
        std::size_t done = 0;
        PatchFailure failure = Failed(PatchFailure::Kind::Write, failed, std::move(step));
        // Only with the old bytes back on the disk may the journal go; else
        // it stays, and the next patch or read of the file repairs it.
        if (WriteAllAt(fd, offset, oldBytes, done) == 0 && ::fsync(fd) == 0)
            ::unlink(journal.c_str());
        else
            failure.journalKept = journal;
        slot.Set(kTaken, {}, {});
        return finish(failure);
    };
    std::size_t written = 0;
    const std::size_t half = newBytes.size() / 2;
    if (const int failed = WriteAllAt(fd, offset, newBytes.first(half), written))
        return putBack("byte " + std::to_string(offset + written), failed);
    PatchPhase("range-partial");
    if (const int failed = WriteAllAt(fd, offset + half, newBytes.subspan(half), written))
        return putBack("byte " + std::to_string(offset + half + written), failed);
    PatchPhase("range-written");
    if (::fsync(fd) != 0) return putBack("write", errno);
    PatchPhase("range-flushed");

    // The commit: the new bytes are on the disk, and the journal says so to
    // anyone who finds it before it is gone.
    {
        SignalsHeld held;
        if (options.holdSignalsAfterCommit) held.KeepForGood();
        if (::unlink(journal.c_str()) != 0) report.journalLeft = errno;
        slot.Set(kTaken, {}, {});
    }
    PatchPhase("journal-removed");
    return finish(std::nullopt);
}

}  // namespace files
