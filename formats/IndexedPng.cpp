#include "IndexedPng.h"

#include "InputError.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace formats {

namespace {

// libpng reports errors by longjmp. Everything it may jump over lives in this
// plain record or in buffers owned by the caller, and the functions that
// call setjmp hold no object with a destructor, so a jump destroys nothing.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* input = nullptr;
    std::size_t inputSize = 0;
    std::size_t offset = 0;  // bytes handed to libpng so far
    std::vector<std::uint8_t>* output = nullptr;
    char message[256] = {};
    // Our own finding about the content, set without a jump.
    const char* refusal = nullptr;
    const char* refusalPlace = "IHDR";
};

void StoreError(png_structp png, png_const_charp message)
{
    auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
    std::strncpy(session->message, message ? message : "error", sizeof session->message - 1);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    if (length > session->inputSize - session->offset) png_error(png, "the file ends early (truncated)");
    std::memcpy(data, session->input + session->offset, length);
    session->offset += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        session->output->insert(session->output->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// Reads up to the first image data and checks what the caller asked for. On
// success the palette is in `palette` and libpng is ready to hand out one
// byte a pixel.
bool ReadHeader(PngSession& s, int width, int height, png_colorp palette, int& paletteSize, png_byte* alpha,
                int& alphaSize)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, ReadFromMemory);
    // Ancillary chunks of any size are not ours to hold in memory.
    png_set_chunk_malloc_max(s.png, 1u << 20);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated inputs rarely keep their checksums; let them reach the decoder.
    png_set_crc_action(s.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(s.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(s.png, s.info);
    const png_uint_32 w = png_get_image_width(s.png, s.info);
    const png_uint_32 h = png_get_image_height(s.png, s.info);
    const int colourType = png_get_color_type(s.png, s.info);
    if (colourType != PNG_COLOR_TYPE_PALETTE) {
        s.refusal = colourType == PNG_COLOR_TYPE_GRAY         ? "greyscale PNG; an indexed (palette) PNG is needed"
                    : colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? "greyscale PNG with alpha; an indexed (palette) PNG is needed"
                    : colourType == PNG_COLOR_TYPE_RGB        ? "truecolour PNG; an indexed (palette) PNG is needed"
                                                              : "truecolour PNG with alpha; an indexed (palette) PNG is needed";
        return false;
    }
    if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) {
        std::snprintf(s.message, sizeof s.message, "%ux%u pixels; %dx%d are needed", static_cast<unsigned>(w),
                      static_cast<unsigned>(h), width, height);
        s.refusal = s.message;
        return false;
    }
    png_colorp entries = nullptr;
    if (png_get_PLTE(s.png, s.info, &entries, &paletteSize) != PNG_INFO_PLTE || paletteSize < 1) {
        s.refusalPlace = "PLTE";
        s.refusal = "no palette";
        return false;
    }
    std::memcpy(palette, entries, sizeof(png_color) * static_cast<std::size_t>(paletteSize));
    // tRNS: the opacity of the first entries, kept to be reported.
    png_bytep trans = nullptr;
    int transSize = 0;
    alphaSize = 0;
    if (png_get_tRNS(s.png, s.info, &trans, &transSize, nullptr) == PNG_INFO_tRNS && trans && transSize > 0) {
        alphaSize = std::min(transSize, paletteSize);
        std::memcpy(alpha, trans, static_cast<std::size_t>(alphaSize));
    }
    png_set_packing(s.png);  // 1, 2 and 4 bits a pixel become one byte, values unchanged
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != static_cast<png_size_t>(width)) {
        s.refusal = "unexpected row layout";
        return false;
    }
    return true;
}

bool ReadRows(PngSession& s, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_image(s.png, rows);
    png_read_end(s.png, nullptr);
    return true;
}

bool WriteAll(PngSession& s, const IndexedImage& image, png_colorp palette, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_write_fn(s.png, &s, WriteToMemory, FlushNothing);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(s.png, s.info, palette, static_cast<int>(image.palette.size()));
    if (!image.alpha.empty())
        png_set_tRNS(s.png, s.info, image.alpha.data(), static_cast<int>(image.alpha.size()), nullptr);
    png_write_info(s.png, s.info);
    png_write_image(s.png, rows);
    png_write_end(s.png, nullptr);
    return true;
}

class ReadSession {
public:
    explicit ReadSession(PngSession& s) : s_(s)
    {
        s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, StoreError, IgnoreWarning);
        if (s.png) s.info = png_create_info_struct(s.png);
        if (!s.info) {
            png_destroy_read_struct(&s.png, nullptr, nullptr);
            throw std::bad_alloc();
        }
    }
    ReadSession(const ReadSession&) = delete;
    ReadSession& operator=(const ReadSession&) = delete;
    ~ReadSession() { png_destroy_read_struct(&s_.png, &s_.info, nullptr); }

private:
    PngSession& s_;
};

class WriteSession {
public:
    explicit WriteSession(PngSession& s) : s_(s)
    {
        s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, StoreError, IgnoreWarning);
        if (s.png) s.info = png_create_info_struct(s.png);
        if (!s.info) {
            png_destroy_write_struct(&s.png, nullptr);
            throw std::bad_alloc();
        }
    }
    WriteSession(const WriteSession&) = delete;
    WriteSession& operator=(const WriteSession&) = delete;
    ~WriteSession() { png_destroy_write_struct(&s_.png, &s_.info); }

private:
    PngSession& s_;
};

}  // namespace

IndexedImage ReadIndexedPng(std::span<const std::uint8_t> file, int width, int height)
{
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) throw InputError("byte 0", "not a PNG file");
    PngSession s;
    s.input = file.data();
    s.inputSize = file.size();
    ReadSession session(s);

    png_color palette[256];
    int paletteSize = 0;
    png_byte alpha[256];
    int alphaSize = 0;
    if (!ReadHeader(s, width, height, palette, paletteSize, alpha, alphaSize)) {
        if (s.refusal) throw InputError(s.refusalPlace, s.refusal);
        throw InputError("byte " + std::to_string(s.offset), s.message);
    }

    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = &image.pixels[static_cast<std::size_t>(y) * width];
    if (!ReadRows(s, rows.data())) throw InputError("byte " + std::to_string(s.offset), s.message);

    for (int i = 0; i < paletteSize; ++i)
        image.palette.push_back(palette[i].red | std::uint32_t{palette[i].green} << 8 |
                                std::uint32_t{palette[i].blue} << 16);
    image.alpha.assign(alpha, alpha + alphaSize);
    return image;
}

void RequireIndicesInPalette(const IndexedImage& image, int left, int top, int width, int height)
{
    for (int y = top; y < top + height; ++y) {
        const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
        for (int x = left; x < left + width; ++x) {
            if (row[x] >= image.palette.size())
                throw InputError("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")",
                                 "index " + std::to_string(row[x]) + ", but the palette has only " +
                                     std::to_string(image.palette.size()) + " colours");
        }
    }
}

std::vector<std::uint8_t> WriteIndexedPng(const IndexedImage& image)
{
    png_color palette[256];
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        const std::uint32_t c = image.palette[i];
        palette[i] = {static_cast<png_byte>(c), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c >> 16)};
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(&image.pixels[static_cast<std::size_t>(y) * image.width]);

    std::vector<std::uint8_t> out;
    out.reserve(image.pixels.size() + 1024);
    PngSession s;
    s.output = &out;
    WriteSession session(s);
    if (!WriteAll(s, image, palette, rows.data())) throw std::runtime_error(std::string("PNG: ") + s.message);
    return out;
}

}  // namespace formats
