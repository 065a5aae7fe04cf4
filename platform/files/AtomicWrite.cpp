#include "AtomicWrite.h"

#include "Descriptor.h"
#include "FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace files {

namespace {

struct Temporary {
    std::string target;  // the file replaced, links followed
    std::string path;    // empty until created
};

// A name beside `target` that nothing else uses, opened for writing. The mode
// 0666 lets the umask decide a new file's permissions, as for any new file.
int CreateTemporary(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const unsigned long tag = (static_cast<unsigned long>(now.tv_nsec) ^ static_cast<unsigned long>(::getpid()) << 20) +
                                  counter.fetch_add(1) * 7919ul;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06lx", tag & 0xFFFFFFul);
        name = target + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes everything, going on after a signal or a short write.
std::optional<WriteFailure> WriteAll(int fd, std::span<const std::uint8_t> bytes, std::size_t index)
{
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + total, bytes.size() - total);
        if (put < 0) {
            if (errno == EINTR) continue;
            return WriteFailure{index, "byte " + std::to_string(total), errno};
        }
        total += static_cast<std::size_t>(put);
    }
    return std::nullopt;
}

std::optional<WriteFailure> WriteTemporary(const FileToWrite& file, std::size_t index, Temporary& temporary)
{
    const auto failure = [index](std::string step, int error) {
        return std::optional<WriteFailure>(WriteFailure{index, std::move(step), error});
    };
    if (file.path.empty()) return failure("create", ENOENT);
    int error = 0;
    const std::optional<std::string> target = FollowLinks(file.path, &error);
    if (!target) return failure("create", error);
    temporary.target = *target;

    struct stat info {};
    const bool exists = ::stat(target->c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return failure("create", EISDIR);
    if (exists && ::access(target->c_str(), W_OK) != 0) return failure("create", errno);

    Descriptor out(CreateTemporary(*target, temporary.path));
    if (out.get() < 0) {
        error = errno;
        temporary.path.clear();
        return failure("create", error);
    }
    if (exists && S_ISREG(info.st_mode) && ::fchmod(out.get(), info.st_mode & 07777) != 0)
        return failure("create", errno);

    if (auto written = WriteAll(out.get(), file.bytes, index)) return written;
    if (::fsync(out.get()) != 0 || !out.close()) return failure("write", errno);
    return std::nullopt;
}

}  // namespace

std::optional<WriteFailure> WriteFilesAtomic(std::span<const FileToWrite> files)
{
    std::vector<Temporary> temporaries(files.size());
    std::optional<WriteFailure> failure;
    for (std::size_t i = 0; i < files.size() && !failure; ++i) failure = WriteTemporary(files[i], i, temporaries[i]);
    // Renames within one folder do not fail for want of space; once the
    // first target is replaced the others follow.
    for (std::size_t i = 0; i < files.size() && !failure; ++i) {
        if (::rename(temporaries[i].path.c_str(), temporaries[i].target.c_str()) != 0)
            failure = WriteFailure{i, "replace", errno};
        else
            temporaries[i].path.clear();
    }
    if (failure) {
        for (const Temporary& temporary : temporaries)
            if (!temporary.path.empty()) ::unlink(temporary.path.c_str());
    }
    return failure;
}

std::optional<WriteFailure> WriteToDescriptor(int fd, std::span<const std::uint8_t> bytes)
{
    return WriteAll(fd, bytes, 0);
}

}  // namespace files
