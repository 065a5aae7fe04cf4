#include "FileAccess.h"

#include "InputError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace convert {

namespace {

std::string Reason(int error)
{
    if (error == EISDIR) return "is a folder";
    return std::strerror(error);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and tells whether that worked: the last write errors of some
    // file systems come only here.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

std::vector<std::uint8_t> ReadFileBounded(const std::string& path, std::size_t limit,
                                          const std::string& tooLargeReason)
{
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) throw InputError(path, "open", Reason(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw InputError(path, "open", Reason(errno));
    if (S_ISDIR(info.st_mode)) throw InputError(path, "open", "is a folder");
    // A regular file tells its size: a large one is refused without reading it.
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > limit)
        throw InputError(path, "size", std::to_string(info.st_size) + " bytes; " + tooLargeReason);

    // Read one byte beyond the limit to tell a file that grew, or a pipe, that
    // holds more.
    std::vector<std::uint8_t> bytes(limit + 1);
    std::size_t total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + total, bytes.size() - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw InputError(path, "byte " + std::to_string(total), Reason(errno));
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    if (total > limit) throw InputError(path, "size", "more than " + std::to_string(limit) + " bytes; " + tooLargeReason);
    bytes.resize(total);
    return bytes;
}

namespace {

struct Temporary {
    std::string path;
    bool done = false;  // renamed over its target
};

// The permissions a new file would get, or those of the file it replaces.
mode_t TargetMode(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void WriteTemporary(const OutputFile& file, Temporary& temporary)
{
    struct stat info {};
    if (::stat(file.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        throw InputError(file.path, "create", "is a folder");
    std::string name = file.path + ".XXXXXX";
    Descriptor out(::mkstemp(name.data()));
    if (out.get() < 0) throw InputError(file.path, "create", Reason(errno));
    temporary.path = name;
    if (::fchmod(out.get(), TargetMode(file.path)) != 0) throw InputError(file.path, "create", Reason(errno));
    std::size_t total = 0;
    while (total < file.bytes.size()) {
        const ssize_t put = ::write(out.get(), file.bytes.data() + total, file.bytes.size() - total);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw InputError(file.path, "byte " + std::to_string(total), Reason(errno));
        }
        total += static_cast<std::size_t>(put);
    }
    if (::fsync(out.get()) != 0 || !out.close()) throw InputError(file.path, "write", Reason(errno));
}

}  // namespace

void WriteFilesAtomic(std::span<const OutputFile> files)
{
    std::vector<Temporary> temporaries(files.size());
    try {
        for (std::size_t i = 0; i < files.size(); ++i) WriteTemporary(files[i], temporaries[i]);
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (::rename(temporaries[i].path.c_str(), files[i].path.c_str()) != 0)
                throw InputError(files[i].path, "replace", Reason(errno));
            temporaries[i].done = true;
        }
    } catch (...) {
        for (const Temporary& temporary : temporaries)
            if (!temporary.done && !temporary.path.empty()) ::unlink(temporary.path.c_str());
        throw;
    }
}

}  // namespace convert
