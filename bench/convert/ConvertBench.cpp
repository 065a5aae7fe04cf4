// Converting one bank each way against libpng's own encode and decode of the
// same 128x128 indexed image, in the same run; and writing a command's two
// outputs all or nothing against the plain atomic write of the same files.

#include "formats/Conversions.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/WriteSteps.h"
#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A bank with the texture of drawn tiles: flat areas, edges, some noise.
struct Bank {
    Bank()
    {
        std::mt19937 random(17);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                pixels[static_cast<std::size_t>(y) * 128 + x] =
                    static_cast<std::uint8_t>((x / 8 + 16 * (y / 8)) + (random() % 8 == 0 ? random() % 4 : 0));
        EncodeCbbPixelsPortable(pixels.data(), 128, cbb);
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t word = (random() & 0x7FFF);
            gcb[2 * i] = static_cast<std::uint8_t>(word);
            gcb[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        DecodeGcbColours(gcb, colours);
        png = formats::BankToPng(cbb, gcb);
    }
    std::array<std::uint8_t, 128 * 128> pixels{};
    formats::CbbImage cbb{};
    formats::GcbImage gcb{};
    std::array<std::uint32_t, 256> colours{};
    Bytes png;
};

const Bank& TheBank()
{
    static const Bank bank;
    return bank;
}

void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

struct MemoryReader {
    const Bytes* bytes;
    std::size_t offset;
};

void ReadMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* in = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > in->bytes->size() - in->offset) png_error(png, "truncated");
    std::copy_n(in->bytes->data() + in->offset, length, data);
    in->offset += length;
}

// libpng alone: the pixels and palette already in hand, to PNG in memory.
void BM_LibpngEncodeBank(benchmark::State& state)
{
    const Bank& bank = TheBank();
    png_color palette[256];
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = {static_cast<png_byte>(bank.colours[i]), static_cast<png_byte>(bank.colours[i] >> 8),
                      static_cast<png_byte>(bank.colours[i] >> 16)};
    png_bytep rows[128];
    for (int y = 0; y < 128; ++y) rows[y] = const_cast<png_bytep>(&bank.pixels[static_cast<std::size_t>(y) * 128]);
    for (auto _ : state) {
        Bytes out;
        out.reserve(bank.pixels.size() + 1024);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_write_fn(png, &out, Append, nullptr);
        png_set_IHDR(png, info, 128, 128, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette, 256);
        png_write_info(png, info);
        png_write_image(png, rows);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibpngEncodeBank);

// libpng alone: the PNG to pixels and palette in memory.
void BM_LibpngDecodeBank(benchmark::State& state)
{
    const Bank& bank = TheBank();
    std::array<std::uint8_t, 128 * 128> pixels;
    png_bytep rows[128];
    for (int y = 0; y < 128; ++y) rows[y] = &pixels[static_cast<std::size_t>(y) * 128];
    for (auto _ : state) {
        MemoryReader reader{&bank.png, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &reader, ReadMemory);
        png_read_info(png, info);
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        benchmark::DoNotOptimize(palette);
        png_read_image(png, rows);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibpngDecodeBank);

// to-png on memory: CBB and GCB file images to the PNG file image.
void BM_ConvertBankToPng(benchmark::State& state)
{
    const Bank& bank = TheBank();
    for (auto _ : state) {
        const Bytes png = formats::BankToPng(bank.cbb, bank.gcb);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_ConvertBankToPng);

// from-png on memory: the PNG file image to CBB and GCB file images.
void BM_ConvertPngToBank(benchmark::State& state)
{
    const Bank& bank = TheBank();
    for (auto _ : state) {
        const formats::BankAndPalette out = formats::PngToBank(bank.png, false);
        benchmark::DoNotOptimize(out.bank.data());
    }
}
BENCHMARK(BM_ConvertPngToBank);

PIXORIA_RATIO("BM_ConvertBankToPng", "BM_LibpngEncodeBank", 5.0);
PIXORIA_RATIO("BM_ConvertPngToBank", "BM_LibpngDecodeBank", 1.2);

// A folder of its own with a bank and a palette that each write replaces.
struct OutputFolder {
    OutputFolder()
    {
        char name[] = "/tmp/pixoria-write-bench-XXXXXX";
        folder = ::mkdtemp(name) ? name : "/tmp";
        bank = folder + "/out.cbb";
        palette = folder + "/out.gcb";
        for (const std::string* path : {&bank, &palette}) {
            std::FILE* file = std::fopen(path->c_str(), "wb");
            if (file) std::fclose(file);
        }
    }
    ~OutputFolder()
    {
        ::unlink(bank.c_str());
        ::unlink(palette.c_str());
        ::rmdir(folder.c_str());
    }
    std::string folder, bank, palette;
};

// The plain durable write, without keeping outputs to be put back: each file
// to a temporary beside it, flushed and closed, then the renames and one
// flush of the folder, so that the new names survive a power cut as a save's
// must.
bool WritePlain(const std::vector<files::FileToWrite>& outputs)
{
    std::vector<std::string> temporaries;
    for (const files::FileToWrite& output : outputs) {
        std::string name = output.path + ".XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return false;
        const bool written = ::write(fd, output.bytes.data(), output.bytes.size()) == static_cast<ssize_t>(output.bytes.size()) &&
                             ::fsync(fd) == 0;
        if (::close(fd) != 0 || !written) return false;
        temporaries.push_back(std::move(name));
    }
    for (std::size_t i = 0; i < outputs.size(); ++i)
        if (::rename(temporaries[i].c_str(), outputs[i].path.c_str()) != 0) return false;
    return files::steps::SyncFolder(outputs.front().path) == 0;
}

// from-png's two outputs, a bank and a palette, over existing files.
void BM_WriteBankAndPalettePlain(benchmark::State& state)
{
    const Bank& bank = TheBank();
    const OutputFolder folder;
    const std::vector<files::FileToWrite> outputs{{folder.bank, bank.cbb}, {folder.palette, bank.gcb}};
    for (auto _ : state) {
        if (!WritePlain(outputs)) state.SkipWithError("the plain write failed");
    }
}
BENCHMARK(BM_WriteBankAndPalettePlain)->UseRealTime();

// The same through the shared write: the old files kept until both new ones
// are in place, to be put back on failure, and signals that clean up.
void BM_WriteBankAndPalette(benchmark::State& state)
{
    const Bank& bank = TheBank();
    const OutputFolder folder;
    const std::vector<files::FileToWrite> outputs{{folder.bank, bank.cbb}, {folder.palette, bank.gcb}};
    for (auto _ : state) {
        if (files::WriteFilesAtomic(outputs)) state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_WriteBankAndPalette)->UseRealTime();

// The shared write flushes the folder twice, after the renames and again
// after the kept old files are let go, so that their removal too survives a
// power cut; the floor flushes it once. With the files' own two flushes that
// is four against three, the most of the time both take.
PIXORIA_RATIO("BM_WriteBankAndPalette/real_time", "BM_WriteBankAndPalettePlain/real_time", 1.5);

}  // namespace
