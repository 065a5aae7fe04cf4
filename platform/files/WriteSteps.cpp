#include "platform/files/WriteSteps.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

namespace files::steps {

namespace {

constexpr std::size_t kSlots = 64;
Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction previousActions[std::size(kSignals)];
std::mutex installMutex;
int writesInProgress = 0;

void WriteBack(int fd, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset, bool truncate)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
    if (truncate) (void)::ftruncate(fd, static_cast<off_t>(offset + size));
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

constexpr std::string_view kTemporaryPrefix = ".pixoria-";
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kTemporaryLetters = 8;
constexpr int kProcessLetters = 5;  // 36^5 is more than the largest process id

int LetterValue(char c)
{
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    return -1;
}

// The process id a temporary's name carries, or -1 for a name not of our form.
pid_t WriterOf(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix) || name.size() != kTemporaryPrefix.size() + kTemporaryLetters) return -1;
    const std::string_view letters = name.substr(kTemporaryPrefix.size());
    long pid = 0;
    long scale = 1;
    for (int i = 0; i < kTemporaryLetters; ++i) {
        const int value = LetterValue(letters[static_cast<std::size_t>(i)]);
        if (value < 0) return -1;
        if (i < kProcessLetters) {
            pid += value * scale;
            scale *= 36;
        }
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

void Undo(Slot& slot)
{
    switch (slot.state.load()) {
    case kTemporary: ::unlink(slot.path); break;
    case kOldKept: ::rename(slot.path, slot.target); break;
    case kNewTarget: ::unlink(slot.target); break;
    case kOldBytes: WriteBack(slot.fd, slot.old, slot.oldSize, slot.oldOffset, slot.truncate); break;
    default: break;
    }
}

SignalGuard::SignalGuard()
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

SignalGuard::~SignalGuard()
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

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kSignals) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld()
{
    if (!keep_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

SlotHandle::SlotHandle()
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

SlotHandle::~SlotHandle()
{
    slot_->state = kFree;
}

void SlotHandle::Set(int state, const std::string& path, const std::string& target)
{
    slot_->state = kTaken;
    if (path.size() >= PATH_MAX || target.size() >= PATH_MAX) return;
    std::memcpy(slot_->path, path.c_str(), path.size() + 1);
    std::memcpy(slot_->target, target.c_str(), target.size() + 1);
    slot_->state = state;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        random = static_cast<std::uint64_t>(now.tv_nsec);
    }
    random += counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
    std::string name = FolderOf(target) + std::string(kTemporaryPrefix);
    auto pid = static_cast<unsigned long>(::getpid());
    for (int i = 0; i < kProcessLetters; ++i) {
        name += kLetters[pid % 36];
        pid /= 36;
    }
    for (int i = kProcessLetters; i < kTemporaryLetters; ++i) {
        name += kLetters[random % 36];
        random /= 36;
    }
    return name;
}

int CreateTemporary(SlotHandle& slot, const std::string& target, std::string& temporary, std::unique_ptr<Descriptor>& lock)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryName(target);
        slot.Set(kTemporary, temporary, target);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            // A second descriptor holds the lock after the first is closed.
            lock = std::make_unique<Descriptor>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
            if (lock->get() >= 0) (void)::flock(lock->get(), LOCK_EX | LOCK_NB);
            return fd;
        }
        const int error = errno;
        slot.Set(kTaken, {}, {});
        temporary.clear();
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

void RemoveLeftoverTemporaries(const std::string& folder)
{
    const std::string where = folder.empty() ? std::string(".") : folder;
    const Descriptor dir(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return;
    const int listed = ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t writer = WriterOf(entry->d_name);
        if (writer <= 0 || writer == ::getpid()) continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH) continue;  // its writer may still be at work
        struct stat info {};
        if (::fstatat(dir.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        // A writer of another process namespace holds its temporary locked.
        const Descriptor file(::openat(dir.get(), entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        if (file.get() < 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        (void)::unlinkat(dir.get(), entry->d_name, 0);
    }
    ::closedir(entries);
}

int SyncFolder(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return errno == EACCES ? 0 : errno;  // a folder we may not open: nothing more to do
    if (::fsync(dir.get()) == 0) return 0;
    return errno == EINVAL || errno == EROFS || errno == ENOTSUP ? 0 : errno;
}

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

}  // namespace files::steps
