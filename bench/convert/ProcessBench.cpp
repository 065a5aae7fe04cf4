// The converter as a pipeline runs it, one process a file: the whole-process
// time of from-png against to-png on the same bank, in interleaved runs
// (limit 1.5x), and the peak memory of reading a PNG against the program
// doing nothing (--version): within 1 MiB of the file's size plus the decoded
// image. The memory is measured on a PNG of a few bytes and on one carrying
// an 8 MiB private chunk, so a read that allocates for its limit shows.
//
// Then insert patching 16 KiB in place (journalled: the old bytes to a
// journal, flushed with its folder, the new bytes written and flushed, the
// journal removed) in a 1 GiB sparse file, a 1 GiB dense one and a 1 MiB
// one, against dd writing the same 16 KiB followed by sync of the file, in
// interleaved runs: the 1 GiB inserts at most 4x that floor, and at most
// 1.2x the 1 MiB insert (the cost follows the range, not the file). The
// files are made in $TMPDIR when it is set, else in the current folder; the
// file system they are on is printed, as flushes cost what it makes them.
//
// Usage: convert_process_bench path/to/pixoria-convert [runs]
// (runs: of from-png and to-png, default 41; of the patch, default 21)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kTimeRatioLimit = 1.5;
constexpr double kMemoryAboveLimitKiB = 1024.0;
constexpr std::size_t kDecodedImageBytes = 128 * 128;
constexpr std::size_t kPrivateChunkBytes = 8u << 20;
constexpr off_t kInsertTargetBytes = off_t{256} << 20;
constexpr double kPatchFloorLimit = 4.0;
constexpr double kPatchSizeLimit = 1.2;
constexpr int kPatchRuns = 21;
constexpr std::size_t kPatchBytes = 16384;  // 256 tiles of 8bpp, 64 bytes each
constexpr off_t kLargeTargetBytes = off_t{1} << 30;
constexpr off_t kSmallTargetBytes = off_t{1} << 20;

using Bytes = std::vector<std::uint8_t>;

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    long peakKiB = 0;
};

bool Spawn(const std::vector<std::string>& args, Run& run)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// PNG's CRC-32, carried on from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = crc ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBig32(std::ofstream& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.put(static_cast<char>(value >> shift));
}

// The PNG with a private ancillary chunk ("prVt", which readers skip) of
// `size` bytes just before IEND, written a block at a time: a child's peak
// memory counts this process's own at the start, so it stays small.
bool WriteWithPrivateChunk(const std::string& path, const Bytes& png, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    const std::size_t iend = png.size() - 12;
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(iend));
    PutBig32(out, static_cast<std::uint32_t>(size));
    Bytes block{'p', 'r', 'V', 't'};
    std::uint32_t crc = Crc32(0, block.data(), block.size());
    out.write("prVt", 4);
    std::mt19937 random(5);
    block.resize(64 * 1024);
    for (std::size_t done = 0; done < size; done += block.size()) {
        block.resize(std::min(block.size(), size - done));
        for (auto& b : block) b = static_cast<std::uint8_t>(random());
        crc = Crc32(crc, block.data(), block.size());
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    }
    PutBig32(out, crc);
    out.write(reinterpret_cast<const char*>(png.data() + iend), 12);
    return static_cast<bool>(out);
}

// Where PATH finds the program `name`, "" when nowhere (posix_spawn
// searches no PATH).
std::string FindInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path && *path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string full = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

// A mount point as /proc/self/mountinfo writes it, its octal escapes (\040
// for a space) undone.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// "ext4, /dev/vda mounted at / (f_type 0xef53)": the type and source of the
// mount in /proc/self/mountinfo with the folder's device (when several have
// it, bind mounts, the longest mount point that holds the folder), and
// statfs's f_type, which is one number for ext2, ext3 and ext4.
std::string FileSystemOf(const std::string& folder)
{
    struct statfs fs {};
    char type[40];
    std::snprintf(type, sizeof type, "f_type 0x%lx",
                  ::statfs(folder.c_str(), &fs) == 0 ? static_cast<unsigned long>(fs.f_type) : 0ul);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return type;
    const std::string device = std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
    std::ifstream mounts("/proc/self/mountinfo");
    std::string best;
    int bestScore = -1;
    for (std::string line; std::getline(mounts, line);) {
        // id parent major:minor root mount-point options [optional fields] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, dev, root, point;
        fields >> id >> parent >> dev >> root >> point;
        const std::size_t dash = line.find(" - ");
        if (dev != device || dash == std::string::npos) continue;
        point = Unescape(point);
        const bool holds = folder.compare(0, point.size(), point) == 0 &&
                           (point == "/" || folder.size() == point.size() || folder[point.size()] == '/');
        const int score = holds ? static_cast<int>(point.size()) + 1 : 0;
        if (score <= bestScore) continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string fsType, source;
        tail >> fsType >> source;
        best = fsType + ", " + source + " mounted at " + point;
        bestScore = score;
    }
    return best.empty() ? std::string(type) : best + " (" + type + ")";
}

// The patch benchmark's files, removed on every way out, a signal that ends
// it too: a 1 GiB file is not to be left in the current folder.
constexpr int kScratchNames = 24;
char scratchNames[kScratchNames][4096];
int scratchCount = 0;
char scratchFolder[4096];

void RemoveScratch()
{
    for (int i = 0; i < scratchCount; ++i) ::unlink(scratchNames[i]);
    if (scratchFolder[0]) ::rmdir(scratchFolder);
}

void RemoveScratchAndStop(int signal)
{
    RemoveScratch();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

struct Scratch {
    std::string folder;
    explicit Scratch(std::string made) : folder(std::move(made))
    {
        std::snprintf(scratchFolder, sizeof scratchFolder, "%s", folder.c_str());
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, RemoveScratchAndStop);
    }
    ~Scratch()
    {
        RemoveScratch();
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        scratchCount = 0;
        scratchFolder[0] = 0;
    }
    // The name of a file in the folder, listed for removal.
    std::string Name(const std::string& name)
    {
        List(folder + "/" + name);
        return folder + "/" + name;
    }
    // Lists the journal a patch of the existing file `path` keeps beside it,
    // named by the file's identity (a run stopped part way leaves one).
    void ListJournalOf(const std::string& path)
    {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return;
        char name[64];
        std::snprintf(name, sizeof name, "/.pixoria-journal-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino));
        List(folder + name);
    }

private:
    static void List(const std::string& path)
    {
        if (scratchCount < kScratchNames)
            std::snprintf(scratchNames[scratchCount++], sizeof scratchNames[0], "%s", path.c_str());
    }
};

// A file of `size` bytes, each written: the 1 MiB `block` over and over,
// flushed, so that no writeback of it runs in the timed runs.
bool WriteDense(const std::string& path, off_t size, const Bytes& block)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (off_t done = 0; ok && done < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block.size()), size - done));
        const ssize_t put = ::write(fd, block.data(), want);
        ok = put > 0;
        done += put > 0 ? put : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// A file of `size` bytes that are holes (ftruncate), taking no blocks.
bool WriteSparse(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// Whether `path` holds `expected` at `offset`: each timed run is checked to
// have written its 16 KiB.
bool RangeHolds(const std::string& path, off_t offset, const Bytes& expected)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Bytes got(expected.size());
    const bool read = ::pread(fd, got.data(), got.size(), offset) == static_cast<ssize_t>(got.size());
    ::close(fd);
    return read && got == expected;
}

// insert patching 16 KiB in place, against dd of the same 16 KiB followed by
// sync of the file, in files of 1 GiB (sparse and dense) and of 1 MiB; all
// six interleaved, each round starting one further on. 0 when the limits
// hold, 1 when one is exceeded, 2 (said on standard error) when it could not
// run.
int MeasurePatch(const std::string& program, int runs)
{
    const std::string dd = FindInPath("dd"), sync = FindInPath("sync");
    if (dd.empty() || sync.empty()) {
        std::fprintf(stderr, "patch benchmark: needs dd and sync (coreutils) in PATH\n");
        return 2;
    }
    // In $TMPDIR when it is set, else in the current folder (whose file
    // system is the one a build's files are on; /tmp may be a tmpfs, whose
    // flushes cost nothing).
    const char* tmpdir = std::getenv("TMPDIR");
    const bool inTmpdir = tmpdir && *tmpdir;
    std::string made = (inTmpdir ? std::string(tmpdir) : std::string(".")) + "/pixoria-patch-bench-XXXXXX";
    if (!mkdtemp(made.data())) {
        std::fprintf(stderr, "patch benchmark: cannot make a folder %s: %s\n", made.c_str(), std::strerror(errno));
        return 2;
    }
    char* real = ::realpath(made.c_str(), nullptr);
    Scratch scratch(real ? real : made);
    std::free(real);

    // Two banks and dd's patch that differ from each other in every byte, so
    // each run writes all 16 KiB whatever ran before it on the file (insert
    // writes only from the first byte that changes to the last). 8bpp keeps
    // a tile's 64 bytes as they are, so insert writes the source's bytes.
    std::mt19937 random(29);
    Bytes source[2] = {Bytes(kPatchBytes), Bytes(kPatchBytes)};
    Bytes patch(kPatchBytes);
    for (std::size_t i = 0; i < kPatchBytes; ++i) {
        source[0][i] = static_cast<std::uint8_t>(random());
        source[1][i] = source[0][i] ^ 0x5A;
        patch[i] = source[0][i] ^ 0xA5;
    }
    const std::string bank[2] = {scratch.Name("a.cbb"), scratch.Name("b.cbb")};
    const std::string patchFile = scratch.Name("patch.bin");
    Run run;
    for (int k = 0; k < 2; ++k) {
        const std::string from = scratch.Name(k ? "source-b.bin" : "source-a.bin");
        if (!WriteFile(from, source[k]) ||
            !Spawn({program, "extract", "--layout", "8bpp", "--offset", "0", from, bank[k]}, run)) {
            std::fprintf(stderr, "patch benchmark: could not make %s with %s extract\n", bank[k].c_str(), program.c_str());
            return 2;
        }
    }
    if (!WriteFile(patchFile, patch)) return 2;

    struct Target {
        const char* what;
        std::string path;
        off_t size;
        off_t offset;  // 4096-aligned, in the middle
    };
    const Target targets[3] = {{"1 GiB sparse", scratch.Name("sparse.bin"), kLargeTargetBytes, kLargeTargetBytes / 2},
                               {"1 GiB dense", scratch.Name("dense.bin"), kLargeTargetBytes, kLargeTargetBytes / 2},
                               {"1 MiB", scratch.Name("small.bin"), kSmallTargetBytes, kSmallTargetBytes / 2}};
    Bytes block(1u << 20);
    for (auto& b : block) b = static_cast<std::uint8_t>(random());
    const auto madeStart = std::chrono::steady_clock::now();
    if (!WriteSparse(targets[0].path, targets[0].size) || !WriteDense(targets[1].path, targets[1].size, block) ||
        !WriteDense(targets[2].path, targets[2].size, block)) {
        std::fprintf(stderr, "patch benchmark: could not make the files in %s: %s\n", scratch.folder.c_str(),
                     std::strerror(errno));
        return 2;
    }
    const double madeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - madeStart).count();
    for (const Target& target : targets) scratch.ListJournalOf(target.path);

    // Item 2t is insert into target t, 2t+1 the floor on it (dd, then sync,
    // timed together). Round 0 is not counted: it allocates the sparse
    // file's blocks and brings the programs into the page cache.
    constexpr int kItems = 6;
    std::vector<double> wall[kItems], cpu[kItems];
    for (int i = 0; i <= runs; ++i) {
        for (int k = 0; k < kItems; ++k) {
            const int m = (i + k) % kItems;
            const Target& target = targets[m / 2];
            const std::string offset = std::to_string(target.offset);
            const std::vector<std::string> commands[2] = {
                m % 2 ? std::vector<std::string>{dd, "if=" + patchFile, "of=" + target.path, "bs=16384", "seek=" + offset,
                                                 "oflag=seek_bytes", "conv=notrunc", "status=none"}
                      : std::vector<std::string>{program, "insert", "--layout", "8bpp", "--offset", offset, bank[i % 2],
                                                 target.path},
                {sync, target.path}};
            double wallMs = 0, cpuMs = 0;
            for (int c = 0; c < 1 + m % 2; ++c) {
                if (!Spawn(commands[c], run)) {
                    std::string shown;
                    for (const std::string& a : commands[c]) shown += " " + a;
                    std::fprintf(stderr, "patch benchmark: failed or did not start:%s\n", shown.c_str());
                    return 2;
                }
                wallMs += run.wallMs;
                cpuMs += run.cpuMs;
            }
            if (!RangeHolds(target.path, target.offset, m % 2 ? patch : source[i % 2])) {
                std::fprintf(stderr, "patch benchmark: %s did not write its 16 KiB into %s\n", m % 2 ? "dd" : "insert",
                             target.path.c_str());
                return 2;
            }
            if (i == 0) continue;
            wall[m].push_back(wallMs);
            cpu[m].push_back(cpuMs);
        }
    }

    std::printf("insert patching 16 KiB in place (8bpp, 256 tiles, in the middle of the file) against dd of the same "
                "16 KiB + sync of the file,\nwhole processes, median of %d interleaved runs each:\n"
                "  files in %s (%s; the dense file written and flushed in %.1f s)\n"
                "  file system: %s\n",
                runs, scratch.folder.c_str(), inTmpdir ? "$TMPDIR" : "the current folder, TMPDIR being unset",
                madeSeconds, FileSystemOf(scratch.folder).c_str());
    double medianWall[kItems];
    for (int m = 0; m < kItems; ++m) {
        medianWall[m] = Median(wall[m]);
        std::printf("  %-10s %-13s %7.2f ms (CPU %5.2f ms)\n", m % 2 ? "dd + sync" : "insert", targets[m / 2].what,
                    medianWall[m], Median(cpu[m]));
    }
    bool holds = true;
    const auto ratio = [&](const char* what, double value, double limit) {
        const bool within = limit <= 0 || value <= limit;
        holds = holds && within;
        if (limit > 0)
            std::printf("  %-52s = %.2fx  (limit %.1fx) %s\n", what, value, limit, within ? "holds" : "EXCEEDED");
        else
            std::printf("  %-52s = %.2fx  (reported only)\n", what, value);
    };
    ratio("insert / dd + sync, 1 GiB sparse", medianWall[0] / medianWall[1], kPatchFloorLimit);
    ratio("insert / dd + sync, 1 GiB dense", medianWall[2] / medianWall[3], kPatchFloorLimit);
    ratio("insert / dd + sync, 1 MiB", medianWall[4] / medianWall[5], 0);
    ratio("insert 1 GiB sparse / insert 1 MiB", medianWall[0] / medianWall[4], kPatchSizeLimit);
    ratio("insert 1 GiB dense / insert 1 MiB", medianWall[2] / medianWall[4], kPatchSizeLimit);
    return holds ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: convert_process_bench path/to/pixoria-convert [runs]\n");
        return 2;
    }
    const std::string program = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 41;
    char folderTemplate[] = "/tmp/pixoria-convert-bench-XXXXXX";
    if (!mkdtemp(folderTemplate)) return 1;
    const std::string folder = folderTemplate;
    const auto path = [&](const char* name) { return folder + "/" + name; };

    // A bank with the texture of drawn tiles, and a palette.
    std::mt19937 random(17);
    Bytes cbb(16384), gcb(512);
    for (auto& b : cbb) b = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t word = random() & 0x7FFF;
        gcb[2 * i] = static_cast<std::uint8_t>(word);
        gcb[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    Run run;
    if (!WriteFile(path("bank.cbb"), cbb) || !WriteFile(path("bank.gcb"), gcb) ||
        !Spawn({program, "to-png", path("bank.cbb"), path("bank.gcb"), path("bank.png")}, run)) {
        std::fprintf(stderr, "could not make the bank's files with %s\n", program.c_str());
        return 1;
    }
    const Bytes png = ReadFile(path("bank.png"));
    if (!WriteWithPrivateChunk(path("large.png"), png, kPrivateChunkBytes)) return 1;

    const std::vector<std::string> commands[2] = {
        {program, "to-png", path("bank.cbb"), path("bank.gcb"), path("out.png")},
        {program, "from-png", path("bank.png"), path("out.cbb"), path("out.gcb")},
    };
    std::vector<double> wall[2], cpu[2];
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {  // each goes first in every other round
            const int m = (i + k) % 2;
            if (!Spawn(commands[m], run)) {
                std::fprintf(stderr, "%s %s failed\n", program.c_str(), commands[m][1].c_str());
                return 1;
            }
            wall[m].push_back(run.wallMs);
            cpu[m].push_back(run.cpuMs);
        }
    }

    // Peak memory: the largest of a few runs each, as pages are counted once touched.
    const auto peak = [&](const std::vector<std::string>& command) {
        long most = 0;
        for (int i = 0; i < 5; ++i) {
            if (!Spawn(command, run)) return -1L;
            most = std::max(most, run.peakKiB);
        }
        return most;
    };
    const long floorKiB = peak({program, "--version"});
    const long smallKiB = peak({program, "from-png", path("bank.png"), path("out.cbb"), path("out.gcb")});
    const long largeKiB = peak({program, "from-png", path("large.png"), path("out.cbb"), path("out.gcb")});
    // insert into a 256 MiB game image: the patch holds the range alone in
    // memory and writes it in place.
    long insertKiB = -1;
    if (WriteFile(path("game.bin"), Bytes{})) {
        if (::truncate(path("game.bin").c_str(), kInsertTargetBytes) == 0)
            insertKiB = peak({program, "insert", "--layout", "8bpp", "--offset", "100000000", path("bank.cbb"), path("game.bin")});
    }
    for (const char* name : {"bank.cbb", "bank.gcb", "bank.png", "large.png", "out.png", "out.cbb", "out.gcb", "game.bin"})
        std::remove(path(name).c_str());
    ::rmdir(folder.c_str());
    if (floorKiB < 0 || smallKiB < 0 || largeKiB < 0 || insertKiB < 0) {
        std::fprintf(stderr, "a memory run failed\n");
        return 1;
    }

    const double timeRatio = Median(wall[1]) / Median(wall[0]);
    const double cpuRatio = Median(cpu[1]) / Median(cpu[0]);
    std::printf("whole process, median of %d interleaved runs each:\n", runs);
    std::printf("  to-png   %7.2f ms (CPU %6.2f ms)\n", Median(wall[0]), Median(cpu[0]));
    std::printf("  from-png %7.2f ms (CPU %6.2f ms)\n", Median(wall[1]), Median(cpu[1]));
    const bool timeHolds = timeRatio <= kTimeRatioLimit;
    std::printf("  from-png / to-png = %.2fx (CPU %.2fx)  (limit %.1fx) %s\n", timeRatio, cpuRatio, kTimeRatioLimit,
                timeHolds ? "holds" : "EXCEEDED");

    bool memoryHolds = true;
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    std::printf("peak resident memory (--version: %ld KiB; this driver's own, which a child's figure cannot go "
                "below: %ld KiB):\n",
                floorKiB, self.ru_maxrss);
    const struct {
        const char* what;
        std::size_t fileBytes;
        long peakKiB;
    } reads[] = {{"from-png of the bank's PNG", png.size(), smallKiB},
                 {"from-png of the PNG with an 8 MiB chunk", png.size() + kPrivateChunkBytes + 12, largeKiB}};
    for (const auto& r : reads) {
        const double allowed = static_cast<double>(r.fileBytes + kDecodedImageBytes) / 1024.0 + kMemoryAboveLimitKiB;
        const double above = static_cast<double>(r.peakKiB - floorKiB);
        const bool holds = above <= allowed;
        memoryHolds = memoryHolds && holds;
        std::printf("  %-40s +%7.0f KiB for a file of %7zu bytes  (limit file + image + 1 MiB = %.0f KiB) %s\n", r.what,
                    above, r.fileBytes, allowed, holds ? "holds" : "EXCEEDED");
    }
    const double insertAbove = static_cast<double>(insertKiB - floorKiB);
    const bool insertHolds = insertAbove <= kMemoryAboveLimitKiB;
    std::printf("  %-40s +%7.0f KiB for a target of %lld bytes  (limit 1 MiB: the range alone) %s\n",
                "insert into a 256 MiB target", insertAbove, static_cast<long long>(kInsertTargetBytes),
                insertHolds ? "holds" : "EXCEEDED");

    const int patch = MeasurePatch(program, argc > 2 ? runs : kPatchRuns);
    return timeHolds && memoryHolds && insertHolds && patch == 0 ? 0 : 1;
}
