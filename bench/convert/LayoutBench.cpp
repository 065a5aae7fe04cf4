// Tiles in other hardware layouts: encoding and decoding a bank in every
// layout, on the active codec path (PIXORIA_CODEC_PATH forces one; the path
// is named in the context), against glibc's memcpy of the bank's 16384 pixel
// bytes (BM_MemcpyBank, whichever copy routine glibc picks for this
// processor), with the limits of that path; a fixed copy loop of our own
// (BM_CopyLoopBank, eight bytes a step) is reported beside it so figures
// from machines whose memcpy differs can be compared. And extract from a
// 64 MiB file against extract from a file that holds only the range, with
// the bytes the extract read counted by the kernel (/proc/self/io).

#include "convert/Commands.h"
#include "Ratios.h"
#include "formats/TileLayouts.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBankPixels = 128 * 128;

void BM_MemcpyBank(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kBankPixels, 1);
    std::vector<std::uint8_t> to(kBankPixels);
    std::uint8_t* source = from.data();
    std::uint8_t* target = to.data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, kBankPixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyBank);

// The same bytes copied eight at a time by a loop the compiler may not turn
// back into a memcpy call: the same code on every machine.
void BM_CopyLoopBank(benchmark::State& state)
{
    std::vector<std::uint8_t> from(kBankPixels, 1);
    std::vector<std::uint8_t> to(kBankPixels);
    std::uint8_t* source = from.data();
    std::uint8_t* target = to.data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        for (std::size_t i = 0; i < kBankPixels; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, source + i, 8);
            benchmark::DoNotOptimize(word);
            std::memcpy(target + i, &word, 8);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyLoopBank);

// The limits of each path against the memcpy: the table, by the
// bits a pixel (1-2 planes and 8bpp, 3-4 bits, 8 planes).
double LayoutLimit(formats::CodecPath path, const formats::TileLayoutInfo& info)
{
    const double avx2 = info.bits <= 2 || info.layout == formats::TileLayout::EightBit ? 4.0
                        : info.bits <= 4                                           ? 8.0
                                                                                   : 12.0;
    switch (path) {
    case formats::CodecPath::Avx512:
    case formats::CodecPath::Avx2Gfni: return 3.0;
    case formats::CodecPath::Avx2: return avx2;
    case formats::CodecPath::Ssse3: return 2 * avx2;
    case formats::CodecPath::Portable: return 30.0;
    }
    return 0.0;
}

struct LayoutData {
    explicit LayoutData(formats::TileLayout layout) : bytes(formats::TileRangeBytes(layout, formats::kBankTiles))
    {
        std::mt19937 random(11);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        formats::DecodeTiles(layout, bytes, formats::kBankTiles, pixels.data(), 128);
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, kBankPixels> pixels{};
};

void Decode(benchmark::State& state, formats::TileLayout layout)
{
    LayoutData data(layout);
    for (auto _ : state) {
        formats::DecodeTiles(layout, data.bytes, formats::kBankTiles, data.pixels.data(), 128);
        benchmark::ClobberMemory();
    }
}

void Encode(benchmark::State& state, formats::TileLayout layout)
{
    LayoutData data(layout);
    for (auto _ : state) {
        formats::EncodeTiles(layout, data.pixels.data(), 128, formats::kBankTiles, data.bytes);
        benchmark::DoNotOptimize(data.bytes.data());
        benchmark::ClobberMemory();
    }
}

// One benchmark each way for every layout, and its ratio to the memcpy.
const int kRegistered = [] {
    const formats::CodecPath path = formats::ActiveCodecPath();
    benchmark::AddCustomContext("codec_path", formats::CodecPathName(path));
    benchmark::AddCustomContext("layout_ratio_floor", "BM_MemcpyBank: glibc memcpy of 16384 bytes");
    bench::RegisterRatio("BM_CopyLoopBank", "BM_MemcpyBank", 0.0);
    for (const formats::TileLayoutInfo& info : formats::TileLayouts()) {
        const std::string decode = std::string("BM_DecodeLayout/") + info.name;
        const std::string encode = std::string("BM_EncodeLayout/") + info.name;
        benchmark::RegisterBenchmark(decode.c_str(), Decode, info.layout);
        benchmark::RegisterBenchmark(encode.c_str(), Encode, info.layout);
        bench::RegisterRatio(decode.c_str(), "BM_MemcpyBank", LayoutLimit(path, info));
        bench::RegisterRatio(encode.c_str(), "BM_MemcpyBank", LayoutLimit(path, info));
    }
    return 0;
}();

// ---- extract from a large file.

constexpr std::uint64_t kGameBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t kOffset = 0x2345670;
constexpr std::size_t kRangeBytes = 256 * 32;  // 256 tiles of 4bpp-rows

struct GameFiles {
    GameFiles()
    {
        std::mt19937 random(21);
        std::vector<char> range(kRangeBytes);
        for (char& b : range) b = static_cast<char>(random());
        game = folder / "game.bin";
        alone = folder / "range.bin";
        std::filesystem::create_directories(folder);
        {
            std::ofstream out(game, std::ios::binary);
            out.seekp(static_cast<std::streamoff>(kOffset));
            out.write(range.data(), static_cast<std::streamsize>(range.size()));
        }
        std::filesystem::resize_file(game, kGameBytes);
        std::ofstream(alone, std::ios::binary).write(range.data(), static_cast<std::streamsize>(range.size()));
        ok = std::filesystem::file_size(game) == kGameBytes && std::filesystem::file_size(alone) == kRangeBytes;
    }
    ~GameFiles()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pixoria-layout-bench-" + std::to_string(::getpid()));
    std::filesystem::path game;
    std::filesystem::path alone;
    bool ok = false;
};

GameFiles& TheGame()
{
    static GameFiles files;
    return files;
}

// The kernel's count of bytes this process has read, and how many bytes
// reading the count took itself (read before the count it shows next).
bool ReadCharacters(std::uint64_t& rchar, std::size_t& taken)
{
    const int fd = ::open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return false;
    text[got] = '\0';
    taken = static_cast<std::size_t>(got);
    return std::sscanf(text, "rchar: %llu", reinterpret_cast<unsigned long long*>(&rchar)) == 1;
}

void Extract(benchmark::State& state, const std::filesystem::path& input, std::uint64_t offset)
{
    if (!TheGame().ok) {
        state.SkipWithError("could not make the files");
        return;
    }
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::vector<std::string> args{"extract", "--layout", "4bpp-rows", "--offset", std::to_string(offset),
                                        input.string(), "-"};
    std::uint64_t before = 0, after = 0;
    std::size_t taken = 0, unused = 0;
    bool counted = true;
    for (auto _ : state) {
        counted = ReadCharacters(before, taken) && counted;
        std::ostringstream out, err;
        if (convert::RunConverter(args, out, err, {0, sink}) != 0) {
            state.SkipWithError(("extract failed: " + err.str()).c_str());
            break;
        }
        counted = ReadCharacters(after, unused) && counted;
    }
    ::close(sink);
    if (!counted) {
        state.SkipWithError("/proc/self/io cannot be read");
        return;
    }
    const double read = static_cast<double>(after - before - taken);
    state.counters["bytes_read"] = read;
    state.counters["range_bytes"] = static_cast<double>(kRangeBytes);
    if (read > static_cast<double>(kRangeBytes)) state.SkipWithError("extract read more than its range");
}

void BM_ExtractFrom64MiB(benchmark::State& state)
{
    Extract(state, TheGame().game, kOffset);
}
BENCHMARK(BM_ExtractFrom64MiB);

void BM_ExtractFromRangeAlone(benchmark::State& state)
{
    Extract(state, TheGame().alone, 0);
}
BENCHMARK(BM_ExtractFromRangeAlone);

PIXORIA_RATIO("BM_ExtractFrom64MiB", "BM_ExtractFromRangeAlone", 2.0);

}  // namespace
