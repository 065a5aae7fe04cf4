#include "formats/IndexedPng.h"

#include "formats/InputError.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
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
    // As the file states them, before libpng's transformations.
    int bitDepth = 8;
    bool interlaced = false;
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
    s.bitDepth = png_get_bit_depth(s.png, s.info);
    s.interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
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

// ---- What libpng leaves to us: the chunks as they are in the file.

std::uint32_t Big32(const std::uint8_t* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The chunks whose content libpng would trim or read on without end: the
// whole PLTE (libpng keeps only as many entries as the bit depth can
// index), tRNS (which it drops when longer than that), and the image data.
struct Chunks {
    std::span<const std::uint8_t> plte;
    std::span<const std::uint8_t> trns;
    bool hasTrns = false;
    std::vector<std::span<const std::uint8_t>> idat;
    // From the first IDAT on, nothing libpng would have a word about: the
    // IDATs in one run, then ancillary chunks and IEND, every chunk whole,
    // well named and with its checksum. Only then are the rows ours to
    // decode; anything else goes through libpng, which reports it.
    bool plainEnd = false;
};

bool IsLetter(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The chunk at `at` (length, type, data) carries the checksum of its type and
// data. The fuzzing build takes damaged checksums, as libpng does there.
bool ChecksumHolds(std::span<const std::uint8_t> file, std::size_t at, std::size_t length)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    (void)file;
    (void)at;
    (void)length;
    return true;
#else
    const uLong crc = crc32(0, file.data() + at + 4, static_cast<uInt>(length + 4));
    return crc == Big32(file.data() + at + 8 + length);
#endif
}

// Walks the chunks up to IEND or the first that does not fit the file;
// whatever is wrong with them is libpng's to report.
Chunks WalkChunks(std::span<const std::uint8_t> file)
{
    Chunks chunks;
    bool plte = false;
    bool plain = true;         // so far, from the first IDAT on
    bool idatRunOver = false;  // a chunk other than IDAT came after one
    for (std::size_t at = 8; file.size() - at >= 12;) {
        const std::size_t length = Big32(file.data() + at);
        if (length > file.size() - at - 12) break;
        const std::string_view type(reinterpret_cast<const char*>(file.data() + at + 4), 4);
        const std::span<const std::uint8_t> data = file.subspan(at + 8, length);
        if (!chunks.idat.empty() || type == "IDAT") {
            const std::uint8_t* name = file.data() + at + 4;
            plain = plain && IsLetter(name[0]) && IsLetter(name[1]) && IsLetter(name[2]) && IsLetter(name[3]) &&
                    length <= 0x7FFFFFFFu && ChecksumHolds(file, at, length);
            if (type == "IDAT") {
                plain = plain && !idatRunOver;
            } else {
                idatRunOver = true;
                // Critical chunks after the image data: libpng's to judge.
                plain = plain && (type == "IEND" ? length == 0 : (name[0] & 0x20) != 0);
            }
        }
        if (type == "IEND") {
            chunks.plainEnd = plain && !chunks.idat.empty();
            break;
        }
        if (type == "PLTE" && !plte) {
            chunks.plte = data;
            plte = true;
        } else if (type == "tRNS" && !chunks.hasTrns && chunks.idat.empty()) {
            chunks.trns = data;
            chunks.hasTrns = true;
        } else if (type == "IDAT") {
            chunks.idat.push_back(data);
        }
        at += 12 + length;
    }
    return chunks;
}

// The bytes the image's rows take once decompressed, each row with its filter byte.
std::size_t ImageDataBytes(std::size_t width, std::size_t height, std::size_t bitsPerPixel, bool interlaced)
{
    const auto rows = [bitsPerPixel](std::size_t w, std::size_t h) {
        return w == 0 || h == 0 ? 0 : h * (1 + (w * bitsPerPixel + 7) / 8);
    };
    if (!interlaced) return rows(width, height);
    // Adam7: the seven passes' first column and row and their steps.
    constexpr std::size_t x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    constexpr std::size_t dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    std::size_t total = 0;
    for (int p = 0; p < 7; ++p)
        total += rows(width > x0[p] ? (width - x0[p] + dx[p] - 1) / dx[p] : 0,
                      height > y0[p] ? (height - y0[p] + dy[p] - 1) / dy[p] : 0);
    return total;
}

// The image data decompressed once, into `rows` (ImageDataBytes of them).
struct Inflated {
    std::optional<std::string> finding;  // data after the rows: refused
    bool whole = false;                  // the rows, exactly, and the stream's end with them
};

// Decompresses the image data only as far as the rows need and one byte
// more: a stream that goes on past the rows (gigabytes, at a thousand to one)
// or chunks with bytes after its end are refused before anything would
// decompress it all. A damaged or short stream is left to libpng to report.
Inflated InflateRows(const std::vector<std::span<const std::uint8_t>>& idat, std::vector<std::uint8_t>& rows)
{
    Inflated result;
    const std::size_t needed = rows.size();
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return result;
    std::uint8_t past = 0;  // where the byte after the rows would go
    std::size_t produced = 0;
    bool ended = false, damaged = false;
    for (std::size_t chunk = 0; chunk < idat.size() && !result.finding && !damaged; ++chunk) {
        if (ended) {
            if (!idat[chunk].empty()) result.finding = "data after the end of the compressed image";
            continue;
        }
        z.next_in = const_cast<Bytef*>(idat[chunk].data());
        z.avail_in = static_cast<uInt>(idat[chunk].size());
        while (z.avail_in > 0 && !ended) {
            const std::size_t room = produced < needed ? std::min<std::size_t>(needed - produced, 1u << 30) : 1;
            z.next_out = produced < needed ? rows.data() + produced : &past;
            z.avail_out = static_cast<uInt>(room);
            const int status = inflate(&z, Z_NO_FLUSH);
            produced += room - z.avail_out;
            if (produced > needed) {
                result.finding = "compressed data goes on after the image's " + std::to_string(needed) + " bytes";
                break;
            }
            if (status == Z_STREAM_END) {
                ended = true;
                if (z.avail_in > 0) result.finding = "data after the end of the compressed image";
            } else if (status != Z_OK) {
                damaged = true;
                break;
            }
        }
    }
    inflateEnd(&z);
    result.whole = !result.finding && !damaged && ended && produced == needed;
    return result;
}

// ---- The rows as libpng would hand them out, from the decompressed data.

std::uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the filter of each row of a `width` x `height` pass, in place; the
// rows' filter bytes stay. Every pixel takes at most a byte, so the filters'
// left neighbour is the byte before. False on a filter type PNG lacks.
bool Unfilter(std::uint8_t* data, std::size_t width, std::size_t height, std::size_t bits)
{
    const std::size_t rowBytes = (width * bits + 7) / 8;
    const std::uint8_t* prior = nullptr;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t filter = data[0];
        std::uint8_t* row = data + 1;
        switch (filter) {
        case 0: break;
        case 1:
            for (std::size_t i = 1; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - 1]);
            break;
        case 2:
            if (prior)
                for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < rowBytes; ++i) {
                const int left = i > 0 ? row[i - 1] : 0, up = prior ? prior[i] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + (left + up) / 2);
            }
            break;
        case 4:
            for (std::size_t i = 0; i < rowBytes; ++i) {
                const int left = i > 0 ? row[i - 1] : 0, up = prior ? prior[i] : 0;
                const int corner = prior && i > 0 ? prior[i - 1] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + Paeth(left, up, corner));
            }
            break;
        default: return false;
        }
        prior = row;
        data += 1 + rowBytes;
    }
    return true;
}

// The decompressed rows to one byte a pixel: each pass (one, or Adam7's
// seven) unfiltered, its pixels unpacked and put in their places. False when
// a row has a filter type PNG lacks.
bool DecodeRows(std::vector<std::uint8_t>& data, std::size_t width, std::size_t height, std::size_t bits,
                bool interlaced, std::uint8_t* pixels)
{
    struct Pass {
        std::size_t x0, y0, dx, dy;
    };
    constexpr Pass whole[] = {{0, 0, 1, 1}};
    constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const std::span<const Pass> passes = interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole);
    const unsigned mask = (1u << bits) - 1;
    std::uint8_t* at = data.data();
    for (const Pass& pass : passes) {
        const std::size_t w = width > pass.x0 ? (width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        const std::size_t h = height > pass.y0 ? (height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        if (w == 0 || h == 0) continue;
        if (!Unfilter(at, w, h, bits)) return false;
        const std::size_t rowBytes = (w * bits + 7) / 8;
        for (std::size_t j = 0; j < h; ++j) {
            const std::uint8_t* row = at + 1 + j * (1 + rowBytes);
            std::uint8_t* out = pixels + (pass.y0 + j * pass.dy) * width + pass.x0;
            if (bits == 8 && pass.dx == 1) {
                std::memcpy(out, row, w);
            } else if (bits == 8) {
                for (std::size_t i = 0; i < w; ++i) out[i * pass.dx] = row[i];
            } else {
                for (std::size_t i = 0; i < w; ++i) {
                    const std::size_t bit = i * bits;
                    out[i * pass.dx] = static_cast<std::uint8_t>((row[bit / 8] >> (8 - bits - bit % 8)) & mask);
                }
            }
        }
        at += h * (1 + rowBytes);
    }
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

bool HasPngSignature(std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

std::optional<PngHeader> ReadPngHeader(std::span<const std::uint8_t> file)
{
    // The signature, then IHDR's length (13) and type, then its fields.
    if (file.size() < 8 + 8 + 13 || !HasPngSignature(file)) return std::nullopt;
    const auto big32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at]) << 24 | static_cast<std::uint32_t>(file[at + 1]) << 16 |
               static_cast<std::uint32_t>(file[at + 2]) << 8 | static_cast<std::uint32_t>(file[at + 3]);
    };
    if (big32(8) != 13 || file[12] != 'I' || file[13] != 'H' || file[14] != 'D' || file[15] != 'R') return std::nullopt;
    return PngHeader{big32(16), big32(20), file[24], file[25]};
}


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
    const Chunks chunks = WalkChunks(file);
    // A PLTE longer than the bit depth can index is read whole, and a tRNS
    // up to its length with it.
    if (chunks.plte.size() % 3 == 0 && chunks.plte.size() / 3 > static_cast<std::size_t>(paletteSize) &&
        chunks.plte.size() <= 3 * 256) {
        paletteSize = static_cast<int>(chunks.plte.size() / 3);
        std::memcpy(palette, chunks.plte.data(), chunks.plte.size());
    }
    if (chunks.hasTrns && !chunks.trns.empty() && chunks.trns.size() <= static_cast<std::size_t>(paletteSize)) {
        alphaSize = static_cast<int>(chunks.trns.size());
        std::memcpy(alpha, chunks.trns.data(), chunks.trns.size());
    }
    // The image data decompressed once, here: libpng would decompress a
    // stream that goes on after the rows to its end before it tells.
    std::vector<std::uint8_t> data(ImageDataBytes(static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                                                  static_cast<std::size_t>(s.bitDepth), s.interlaced));
    const Inflated inflated = InflateRows(chunks.idat, data);
    if (inflated.finding) throw InputError("IDAT", *inflated.finding);

    IndexedImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!inflated.whole || !chunks.plainEnd ||
        !DecodeRows(data, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                    static_cast<std::size_t>(s.bitDepth), s.interlaced, image.pixels.data())) {
        // A damaged or unusual file: libpng reads it again and says what is wrong.
        std::vector<png_bytep> rows(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = &image.pixels[static_cast<std::size_t>(y) * width];
        if (!ReadRows(s, rows.data())) throw InputError("byte " + std::to_string(s.offset), s.message);
    }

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
