#include "AtomicWrite.h"

#include "BoundedRead.h"
#include "Descriptor.h"
#include "FileIdentity.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>

namespace files {

namespace {

// ---- What a signal must undo, kept where its handler can reach it.
//
// A handler may only make system calls, so each write in progress keeps its
// names in a fixed table: a temporary to remove, an old file kept aside to
// rename back, a new target to remove, or a file written in place with its
// old bytes to write back. The handler undoes them all and then lets the
// signal do what it did before (end the program, as a rule).

enum SlotState : int {
    kFree,
    kTaken,      // in use, nothing to undo
    kTemporary,  // `path` is a temporary: remove it
    kOldKept,    // `path` holds the old file: rename it back over `target`
    kNewTarget,  // `target` did not exist before: remove it
    kOldBytes,   // `fd` was written in place: its old bytes go back
};

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
    char target[PATH_MAX];
    int fd = -1;
    const std::uint8_t* old = nullptr;
    std::size_t oldSize = 0;
};

constexpr std::size_t kSlots = 64;
Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction previousActions[std::size(kSignals)];
std::mutex installMutex;
int writesInProgress = 0;

void WriteBack(int fd, const std::uint8_t* bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
    (void)::ftruncate(fd, static_cast<off_t>(size));
}

void Undo(Slot& slot)
{
    switch (slot.state.load()) {
    case kTemporary: ::unlink(slot.path); break;
    case kOldKept: ::rename(slot.path, slot.target); break;
    case kNewTarget: ::unlink(slot.target); break;
    case kOldBytes: WriteBack(slot.fd, slot.old, slot.oldSize); break;
    default: break;
    }
}

void OnSignal(int signal)
{
    const int savedErrno = errno;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != signal) continue;
        const struct sigaction& previous = previousActions[i];
        if (previous.sa_handler == SIG_IGN) break;
        if (previous.sa_handler == SIG_DFL) {
            // The signal ends the program: nothing of the write may outlive it.
            for (Slot& slot : slots) Undo(slot);
        }
        // The program's own disposition takes over, and the signal, pending
        // until this handler returns, reaches it.
        ::sigaction(signal, &previous, nullptr);
        ::raise(signal);
        break;
    }
    errno = savedErrno;
}

// Our handler for the four signals while any write is in progress, in any thread.
class SignalGuard {
public:
    SignalGuard()
    {
        const std::lock_guard lock(installMutex);
        if (writesInProgress++ > 0) return;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &previousActions[i]);
    }
    ~SignalGuard()
    {
        const std::lock_guard lock(installMutex);
        if (--writesInProgress > 0) return;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            // A disposition the program set meanwhile stays.
            struct sigaction current {};
            ::sigaction(kSignals[i], nullptr, &current);
            if (current.sa_handler == OnSignal) ::sigaction(kSignals[i], &previousActions[i], nullptr);
        }
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;
};

// The four signals held back while a step and its record in the table
// change together, so a handler never sees one without the other.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kSignals) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// A slot of the table, or one of its own when the table is full or a name
// too long for it (a write then goes on, only without a handler's help).
class SlotHandle {
public:
    SlotHandle()
    {
        for (Slot& slot : slots) {
            int expected = kFree;
            if (slot.state.compare_exchange_strong(expected, kTaken)) {
                slot_ = &slot;
                return;
            }
        }
        own_ = std::make_unique<Slot>();
        own_->state = kTaken;
        slot_ = own_.get();
    }
    ~SlotHandle() { slot_->state = kFree; }
    SlotHandle(const SlotHandle&) = delete;
    SlotHandle& operator=(const SlotHandle&) = delete;

    Slot& operator*() const { return *slot_; }
    Slot* operator->() const { return slot_; }
    // Records `state` with its names; a name too long for the table is kept
    // unrecorded (no such name can be opened anyway).
    void Set(int state, const std::string& path, const std::string& target)
    {
        slot_->state = kTaken;
        if (path.size() >= PATH_MAX || target.size() >= PATH_MAX) return;
        std::memcpy(slot_->path, path.c_str(), path.size() + 1);
        std::memcpy(slot_->target, target.c_str(), target.size() + 1);
        slot_->state = state;
    }

private:
    Slot* slot_ = nullptr;
    std::unique_ptr<Slot> own_;
};

// ---- Targets.

enum class Way {
    Replace,         // a regular file or a new name: a temporary renamed over it
    InPlace,         // a FIFO, device or socket: opened and written, never replaced
    InPlaceRegular,  // a regular file written in place, its old bytes kept to put back
};

struct Output {
    Way way = Way::Replace;
    std::string target;  // links followed
    bool exists = false;
    struct stat info {};
    bool noticed = false;  // in place because its folder takes no temporary
    std::string temporary;
    std::string kept;  // Replace: where the old file waits until the write is done
    std::unique_ptr<Descriptor> out;
    std::vector<std::uint8_t> old;  // InPlaceRegular: the bytes to put back
    bool oldKnown = false;
    SlotHandle slot;
};

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

// "/dev/fd/N", "/proc/self/fd/N" and the like name an open descriptor of
// this process: N, or -1.
int DescriptorNamed(const std::string& path)
{
    const std::string pid = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                      std::string("/proc/thread-self/fd/"), pid}) {
        if (!path.starts_with(prefix) || path.size() == prefix.size()) continue;
        int fd = -1;
        const char* first = path.data() + prefix.size();
        const char* last = path.data() + path.size();
        const auto [end, error] = std::from_chars(first, last, fd);
        if (error == std::errc() && end == last) return fd;
    }
    return -1;
}

// A new name beside `target`, short and of one length so that it fits
// wherever the target's name fits.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        random = static_cast<std::uint64_t>(now.tv_nsec) ^ static_cast<std::uint64_t>(::getpid()) << 32;
    }
    random += counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    std::string name = FolderOf(target) + ".pixoria-";
    for (int i = 0; i < 8; ++i) {
        name += kLetters[random % 36];
        random /= 36;
    }
    return name;
}

// Writes everything, going on after a signal or a short write.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, std::size_t& total)
{
    total = 0;
    while (total < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + total, bytes.size() - total);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        total += static_cast<std::size_t>(put);
    }
    return 0;
}

// The same for a FIFO or socket whose reader may be gone, as a failed write
// to report rather than a SIGPIPE.
int WriteAllQuietly(int fd, std::span<const std::uint8_t> bytes, std::size_t& total)
{
    sigset_t pipe, previous, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    sigemptyset(&pending);
    ::sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE);
    const int error = WriteAll(fd, bytes, total);
    if (error == EPIPE && !alreadyPending) {
        const timespec now{};
        ::sigtimedwait(&pipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return error;
}

// Opens the temporary beside the target, recorded for the signal handler
// before it exists, so no moment leaves it unrecorded.
int CreateTemporary(Output& output)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        output.temporary = TemporaryName(output.target);
        output.slot.Set(kTemporary, output.temporary, output.target);
        const int fd = ::open(output.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return fd;
        const int error = errno;
        output.slot.Set(kTaken, {}, {});
        output.temporary.clear();
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Files larger than this are written in place without their old bytes kept.
constexpr std::size_t kOldBytesLimit = 64u << 20;

std::optional<WriteFailure> Prepare(const FileToWrite& file, std::size_t index, Output& output)
{
    const auto failure = [index](std::string step, int error) {
        return std::optional<WriteFailure>(WriteFailure{index, std::move(step), error});
    };
    if (file.path.empty()) return failure("create", ENOENT);
    int error = 0;
    const std::optional<std::string> target = FollowLinks(file.path, &error);
    if (!target) return failure("create", error);
    output.target = *target;
    output.exists = ::stat(target->c_str(), &output.info) == 0;
    if (output.exists && S_ISDIR(output.info.st_mode)) return failure("create", EISDIR);

    // A name for an open descriptor: written there, whatever it is.
    if (const int named = DescriptorNamed(output.target); named >= 0) {
        struct stat info {};
        if (::fstat(named, &info) != 0) return failure("create", errno);
        if (S_ISDIR(info.st_mode)) return failure("create", EISDIR);
        output.info = info;
        output.exists = true;
        if (!S_ISREG(info.st_mode)) {
            output.way = Way::InPlace;
            output.out = std::make_unique<Descriptor>(::fcntl(named, F_DUPFD_CLOEXEC, 0));
            if (output.out->get() < 0) return failure("create", errno);
            return std::nullopt;
        }
        output.way = Way::InPlaceRegular;
    } else if (output.exists && !S_ISREG(output.info.st_mode)) {
        output.way = Way::InPlace;
        // Opening a FIFO waits for its reader, as any writer of one does.
        output.out = std::make_unique<Descriptor>(::open(target->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (output.out->get() < 0) return failure("create", errno);
        return std::nullopt;
    }
    if (output.exists && ::access(target->c_str(), W_OK) != 0) return failure("create", errno);

    if (output.way == Way::Replace) {
        Descriptor out(CreateTemporary(output));
        if (out.get() < 0) {
            error = errno;
            if (!output.exists || (error != EACCES && error != EPERM)) return failure("create", error);
            // The folder takes no new name, the file takes new bytes.
            output.way = Way::InPlaceRegular;
            output.noticed = true;
        } else {
            if (output.exists) {
                // The owner and group stay the file's as far as this user may
                // give them (root always); chown drops set-id bits, so the
                // mode follows it.
                if (output.info.st_uid != ::geteuid() || output.info.st_gid != ::getegid())
                    (void)::fchown(out.get(), ::geteuid() == 0 ? output.info.st_uid : static_cast<uid_t>(-1),
                                   output.info.st_gid);
                if (::fchmod(out.get(), output.info.st_mode & 07777) != 0) return failure("create", errno);
            }
            std::size_t written = 0;
            if (const int failed = WriteAll(out.get(), file.bytes, written))
                return failure("byte " + std::to_string(written), failed);
            if (::fsync(out.get()) != 0 || !out.close()) return failure("write", errno);
            return std::nullopt;
        }
    }

    // In place: opened now, so that a refusal changes nothing, and written
    // once the files that can be put back are in place. The old bytes are
    // read first, to be written back if a later step fails.
    output.out = std::make_unique<Descriptor>(::open(target->c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (output.out->get() < 0)
        output.out = std::make_unique<Descriptor>(::open(target->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (output.out->get() < 0) return failure("create", errno);
    struct stat info {};
    if (::fstat(output.out->get(), &info) == 0 && static_cast<std::uint64_t>(info.st_size) <= kOldBytesLimit) {
        ReadResult old = ReadWholeDescriptor(output.out->get(), kOldBytesLimit);
        if (old.ok()) {
            output.old = std::move(old.bytes);
            output.oldKnown = true;
        }
    }
    // Room for the new bytes now, where the file system can promise it.
    if (file.bytes.size() > output.old.size()) {
        const int failed = ::fallocate(output.out->get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(file.bytes.size()));
        if (failed != 0 && (errno == ENOSPC || errno == EDQUOT)) return failure("write", errno);
    }
    return std::nullopt;
}

// Keeps a copy of the target under a new name, for file systems that can
// neither exchange two names nor link: false when that fails too.
bool CopyAside(Output& output)
{
    output.kept = TemporaryName(output.target);
    ReadResult old = ReadWholeFile(output.target, kOldBytesLimit);
    if (!old.ok()) return false;
    Descriptor copy(::open(output.kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600));
    if (copy.get() < 0) return false;
    std::size_t written = 0;
    if (WriteAll(copy.get(), old.bytes, written) != 0 || ::fchmod(copy.get(), output.info.st_mode & 07777) != 0 ||
        ::fsync(copy.get()) != 0 || !copy.close()) {
        ::unlink(output.kept.c_str());
        return false;
    }
    return true;
}

// The new file takes the target's name; the old one is kept under another
// name until the whole write is done.
int Replace(Output& output)
{
    const SignalsHeld held;
    if (!output.exists) {
        int result = ::renameat2(AT_FDCWD, output.temporary.c_str(), AT_FDCWD, output.target.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) result = ::rename(output.temporary.c_str(), output.target.c_str());
        if (result != 0) return errno;
        output.slot.Set(kNewTarget, {}, output.target);
        return 0;
    }
    // At once where the file system can: the temporary's name then holds the old file.
    if (::renameat2(AT_FDCWD, output.temporary.c_str(), AT_FDCWD, output.target.c_str(), RENAME_EXCHANGE) == 0) {
        output.kept = output.temporary;
        output.slot.Set(kOldKept, output.kept, output.target);
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    output.kept = TemporaryName(output.target);
    if (::link(output.target.c_str(), output.kept.c_str()) != 0 && !CopyAside(output)) return errno ? errno : EIO;
    if (::rename(output.temporary.c_str(), output.target.c_str()) != 0) {
        const int error = errno;
        ::unlink(output.kept.c_str());
        return error;
    }
    output.slot.Set(kOldKept, output.kept, output.target);
    return 0;
}

std::optional<WriteFailure> WriteInPlace(const FileToWrite& file, std::size_t index, Output& output, bool brokenPipeFails)
{
    std::size_t written = 0;
    const int fd = output.out->get();
    if (output.way == Way::InPlace) {
        if (const int failed = brokenPipeFails ? WriteAllQuietly(fd, file.bytes, written) : WriteAll(fd, file.bytes, written))
            return WriteFailure{index, "byte " + std::to_string(written), failed};
        return std::nullopt;
    }
    if (output.oldKnown) {
        const SignalsHeld held;
        output.slot->fd = fd;
        output.slot->old = output.old.data();
        output.slot->oldSize = output.old.size();
        output.slot.Set(kOldBytes, {}, {});
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) return WriteFailure{index, "write", errno};
    if (const int failed = WriteAll(fd, file.bytes, written))
        return WriteFailure{index, "byte " + std::to_string(written), failed};
    if (::ftruncate(fd, static_cast<off_t>(file.bytes.size())) != 0 || ::fsync(fd) != 0)
        return WriteFailure{index, "write", errno};
    return std::nullopt;
}

// Every step taken is taken back, the last first.
void PutBack(std::vector<std::unique_ptr<Output>>& outputs)
{
    const SignalsHeld held;
    for (auto output = outputs.rbegin(); output != outputs.rend(); ++output) {
        Undo(*(*output)->slot);
        (*output)->slot.Set(kTaken, {}, {});
        if ((*output)->way == Way::InPlaceRegular && (*output)->oldKnown) (void)::fsync((*output)->out->get());
    }
}

// The write is done: the old files kept aside go.
void LetGo(std::vector<std::unique_ptr<Output>>& outputs)
{
    for (auto& output : outputs) {
        if (output->slot->state == kOldKept) ::unlink(output->kept.c_str());
        output->slot.Set(kTaken, {}, {});
    }
}

}  // namespace

std::optional<WriteFailure> WriteFilesAtomic(std::span<const FileToWrite> files, const WriteOptions& options)
{
    const SignalGuard guard;
    std::vector<std::unique_ptr<Output>> outputs;
    std::optional<WriteFailure> failure;
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
        outputs.push_back(std::make_unique<Output>());
        failure = Prepare(files[i], i, *outputs.back());
    }
    // Renames first (each can be taken back), then what is written in place,
    // then the caller's last step.
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
        if (outputs[i]->way != Way::Replace) continue;
        if (const int error = Replace(*outputs[i])) failure = WriteFailure{i, "replace", error};
    }
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
        if (outputs[i]->way != Way::Replace) failure = WriteInPlace(files[i], i, *outputs[i], options.brokenPipeFails);
    }
    if (!failure && options.last) failure = options.last();
    if (failure) {
        PutBack(outputs);
        return failure;
    }
    LetGo(outputs);
    if (options.report) {
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (outputs[i]->noticed) options.report->writtenInPlace.push_back(i);
    }
    return std::nullopt;
}

std::optional<WriteFailure> WriteToDescriptor(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t written = 0;
    if (const int failed = WriteAll(fd, bytes, written)) return WriteFailure{0, "byte " + std::to_string(written), failed};
    return std::nullopt;
}

}  // namespace files
