#pragma once
// Runs the converter in-process in a temporary folder, and makes its input
// files, PNGs included, independently of the converter's own code.

#include "convert/Commands.h"
#include "formats/GcbFormat.h"
#include "ReferenceFormats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct ConverterRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A PNG made straight through libpng. `samples` holds one byte a sample
// (indices for palette images, R G B for truecolour), rows from the top.
struct PngSpec {
    int width = 128;
    int height = 128;
    int colourType = PNG_COLOR_TYPE_PALETTE;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::uint32_t> palette;  // 0x00BBGGRR
    Bytes alpha;                         // a tRNS chunk when not empty
    Bytes samples;
    int filters = 0;                     // PNG_FILTER_* for the rows; 0: libpng's choice
};

inline void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline Bytes MakePng(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test image";
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_check_for_invalid_index(png, 0);  // indices beyond the palette are made on purpose
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.bitDepth,
                 spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    for (const std::uint32_t c : spec.palette)
        entries.push_back({static_cast<png_byte>(c), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c >> 16)});
    if (!entries.empty()) png_set_PLTE(png, info, entries.data(), static_cast<int>(entries.size()));
    if (!spec.alpha.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(spec.alpha.data()), static_cast<int>(spec.alpha.size()), nullptr);
    if (spec.filters) png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filters);
    png_write_info(png, info);
    if (spec.bitDepth < 8) png_set_packing(png);
    const int passes = png_set_interlace_handling(png);
    const std::size_t rowBytes = spec.samples.size() / static_cast<std::size_t>(spec.height);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < spec.height; ++y)
            png_write_row(png, spec.samples.data() + static_cast<std::size_t>(y) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// 0x00BBGGRR colours that 15 bits hold exactly, from random words.
inline std::vector<std::uint32_t> RandomFifteenBitColours(std::mt19937& random, std::size_t count)
{
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < count; ++i) colours.push_back(reference::GcbColour(static_cast<std::uint16_t>(random() & 0x7FFF)));
    return colours;
}

// The GCB file of `colours` (up to 256; the rest stay 0), by the format's
// plain reference rather than the converter's codec.
inline Bytes GcbBytes(const std::vector<std::uint32_t>& colours)
{
    return reference::EncodeGcb(colours);
}

inline Bytes RandomBytes(std::mt19937& random, std::size_t count)
{
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// A temporary folder with the converter's files in it.
class ConverterFolder {
public:
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    void Write(const std::string& name, const Bytes& bytes) const
    {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
                  static_cast<qint64>(bytes.size()));
    }
    void Write(const std::string& name, const std::string& text) const { Write(name, Bytes(text.begin(), text.end())); }

    Bytes Read(const std::string& name) const
    {
        QFile file(QString::fromStdString(Path(name)));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray all = file.readAll();
        return Bytes(all.begin(), all.end());
    }

    bool Exists(const std::string& name) const { return QFile::exists(QString::fromStdString(Path(name))); }

    QStringList Entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name); }

    // Runs pixoria-convert with the arguments; file names (with a '.', without
    // a '/', not an option) are taken inside the temporary folder.
    ConverterRun Convert(std::initializer_list<std::string> args) const
    {
        std::vector<std::string> full;
        for (const std::string& a : args) full.push_back(a.find('.') == std::string::npos || a[0] == '-' || a.find('/') != std::string::npos ? a : Path(a));
        std::ostringstream out, err;
        ConverterRun run;
        run.status = convert::RunConverter(full, out, err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }

    QTemporaryDir dir;
};

class ConvertFixture : public ::testing::Test, public ConverterFolder {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
};
