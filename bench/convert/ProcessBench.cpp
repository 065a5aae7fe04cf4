// The converter as a pipeline runs it, one process a file: the whole-process
// time of from-png against to-png on the same bank, in interleaved runs
// (limit 1.5x), and the peak memory of reading a PNG against the program
// doing nothing (--version): within 1 MiB of the file's size plus the decoded
// image. The memory is measured on a PNG of a few bytes and on one carrying
// an 8 MiB private chunk, so a read that allocates for its limit shows.
//
// Usage: convert_process_bench path/to/pixoria-convert [runs]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kTimeRatioLimit = 1.5;
constexpr double kMemoryAboveLimitKiB = 1024.0;
constexpr std::size_t kDecodedImageBytes = 128 * 128;
constexpr std::size_t kPrivateChunkBytes = 8u << 20;
constexpr off_t kInsertTargetBytes = off_t{256} << 20;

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
    // insert into a 256 MiB game image: the patch routine holds the range
    // alone in memory and copies the rest around it in the kernel.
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
    return timeHolds && memoryHolds && insertHolds ? 0 : 1;
}
