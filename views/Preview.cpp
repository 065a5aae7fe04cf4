#include "Preview.h"

#include "EditorState.h"
#include "Form.h"
#include "Surfaces.h"

#include "BmpFormat.h"
#include "BoundedRead.h"

#include <QFile>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

std::unique_ptr<platform::SurfaceLayer> layer;

// The rows of a frame that the box (Image4, 128x128) shows.
constexpr int kShownRows = 128;

// Where a picture's bytes come from: a file, read a band at a time so that
// no memory holds the whole of it, or a whole file already in memory.
class PictureBytes {
public:
    explicit PictureBytes(const QString& name)
        : file_(std::make_unique<files::PartReader>(QFile::encodeName(name).toStdString()))
    {
    }
    explicit PictureBytes(std::span<const std::uint8_t> memory) : memory_(memory) {}

    bool ok() const { return !file_ || file_->ok(); }
    std::uint64_t size() const { return file_ ? file_->size() : memory_.size(); }
    // `count` bytes from `offset`: in memory where they stand, from a file
    // through `scratch`. Empty when the source ends before them.
    std::span<const std::uint8_t> Bytes(std::uint64_t offset, std::size_t count,
                                        std::vector<std::uint8_t>& scratch) const
    {
        if (!file_) return offset <= memory_.size() && count <= memory_.size() - offset
                               ? memory_.subspan(static_cast<std::size_t>(offset), count)
                               : std::span<const std::uint8_t>{};
        scratch.resize(count);
        if (!file_->ReadAt(offset, scratch.data(), count)) return {};
        return scratch;
    }

private:
    std::unique_ptr<files::PartReader> file_;
    std::span<const std::uint8_t> memory_;
};

// A picture's source and its layout, or nothing when it is missing or is no
// BMP that the reader takes.
struct Bitmap {
    PictureBytes source;
    BmpLayout layout;
};

std::optional<Bitmap> ReadBitmap(PictureBytes source)
{
    if (!source.ok()) return std::nullopt;
    std::vector<std::uint8_t> scratch;
    const std::size_t headBytes = static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), kBmpHeadBytes));
    const std::span<const std::uint8_t> head = source.Bytes(0, headBytes, scratch);
    Bitmap bitmap{std::move(source), {}};
    if (head.size() != headBytes || ReadBmpLayout(head, bitmap.layout) != BmpFault::None ||
        CheckBmpLength(bitmap.layout, bitmap.source.size()) != BmpFault::None)
        return std::nullopt;
    return bitmap;
}

// Rows are read and decoded in bands of about this many bytes.
constexpr std::size_t kBandBytes = 64 * 1024;

// Decodes the picture's pixels into `image`, its size and kind. Rows of
// their own go a band at a time; run-length coded pixels in one piece.
BmpFault DecodeBitmap(const Bitmap& bitmap, QImage& image)
{
    const BmpLayout& layout = bitmap.layout;
    std::vector<std::uint8_t> scratch;
    const auto decode = [&](std::span<const std::uint8_t> band, int first, int count) {
        return layout.indexed() ? DecodeBmpIndexRows(layout, band, first, count, image.bits(), image.bytesPerLine())
                                : DecodeBmpColourRows(layout, band, first, count,
                                                      reinterpret_cast<std::uint32_t*>(image.bits()),
                                                      image.bytesPerLine() / 4);
    };
    if (!BmpRowsStandAlone(layout)) {
        const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(bitmap.source.size(), layout.fileBytes));
        const std::span<const std::uint8_t> file = bitmap.source.Bytes(0, end, scratch);
        if (file.size() != end) return BmpFault::Truncated;
        return DecodeBmpIndices(layout, file, image.bits(), image.bytesPerLine());
    }
    const std::size_t rowBytes = BmpRowBytes(layout);
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    for (int first = 0; first < layout.height; first += bandRows) {
        const int count = std::min(bandRows, layout.height - first);
        const std::size_t bytes = rowBytes * static_cast<std::size_t>(count);
        const std::span<const std::uint8_t> band =
            bitmap.source.Bytes(layout.pixelOffset + rowBytes * static_cast<std::size_t>(first), bytes, scratch);
        if (band.size() != bytes) return BmpFault::Truncated;
        if (const BmpFault fault = decode(band, first, count); fault != BmpFault::None) return fault;
    }
    return BmpFault::None;
}

// A surface holding the picture, or null when there is none. Palettised
// pictures keep their colour indices; the others become 32-bit pixels.
platform::Surface* SurfaceFromBitmap(platform::SurfaceLayer* surfaces, const std::optional<Bitmap>& bitmap)
{
    if (!bitmap) return nullptr;
    const BmpLayout& layout = bitmap->layout;
    platform::Surface* surface = layout.indexed()
                                     ? surfaces->CreateIndexedSurface(layout.width, layout.height, layout.colours)
                                     : surfaces->CreateSurface(layout.width, layout.height, true);
    if (!surface || surface->image().isNull()) return nullptr;
    return DecodeBitmap(*bitmap, surface->image()) == BmpFault::None ? surface : nullptr;
}

// A palette from the picture's colour table; entries it does not give are black.
platform::SurfacePalette* PaletteFromBitmap(platform::SurfaceLayer* surfaces, const std::optional<Bitmap>& bitmap)
{
    if (!bitmap) return nullptr;
    std::array<QRgb, 256> entries{};
    std::copy_n(bitmap->layout.colours.begin(), bitmap->layout.colourCount, entries.begin());
    return surfaces->CreatePalette(entries);
}

}  // namespace

bool InitPreview(platform::Form* window)
{
    layer = platform::SurfaceLayer::Create();
    if (!layer) return false;
    editor.directDraw = layer.get();
    editor.primarySurface = layer->CreatePrimarySurface();
    editor.backBuffer = layer->CreateSurface(640, 480);
    // Frames are composed only where the box shows them (RenderPreviewFrame).
    if (editor.backBuffer) editor.backBuffer->PrepareRows(kShownRows);
    editor.clipper = layer->CreateClipper();
    editor.clipper->SetHWnd(window);
    editor.primarySurface->SetClipper(editor.clipper);
    // The sprite picture gives both the palette and the sprite layer: read it once.
    const std::optional<Bitmap> sprites = ReadBitmap(PictureBytes(QStringLiteral("sample.bmp")));
    editor.previewPalette = PaletteFromBitmap(layer.get(), sprites);
    editor.primarySurface->SetPalette(editor.previewPalette);
    editor.spriteSurface = SurfaceFromBitmap(layer.get(), sprites);
    editor.backgroundSurface = LoadBitmapSurface(layer.get(), QStringLiteral("back.bmp"));
    // A missing picture is simply not drawn.
    if (editor.spriteSurface) editor.spriteSurface->SetColorKey(MatchSurfaceColor(editor.spriteSurface, 0x0000FF00));
    return true;
}

void ReleasePreview()
{
    editor.directDraw = nullptr;
    editor.primarySurface = nullptr;
    editor.backBuffer = nullptr;
    editor.clipper = nullptr;
    editor.spriteSurface = nullptr;
    editor.previewPalette = nullptr;
    editor.backgroundSurface = nullptr;
    layer.reset();
}

namespace {

// Blits `src` of `source` to `dest` of the back buffer, cut to the part of the
// frame that the box shows (`shown` wide and high from the top left): the rest
// never reaches the screen, so composing it would only cost time and touch
// memory. A source rectangle that does not fit its picture draws nothing, as
// the whole blit would not.
void BltShown(platform::Surface& back, const Rect& dest, const platform::Surface& source, const Rect& src,
              bool useColorKey, QSize shown)
{
    if (src.left < 0 || src.top < 0 || src.right > source.width() || src.bottom > source.height()) return;
    const int right = std::min(dest.right, shown.width());
    const int bottom = std::min(dest.bottom, shown.height());
    if (right <= dest.left || bottom <= dest.top) return;
    back.Blt({dest.left, dest.top, right, bottom}, source,
             {src.left, src.top, src.left + right - dest.left, src.top + bottom - dest.top}, useColorKey);
}

}  // namespace

void RenderPreviewFrame(platform::Form* window, QWidget* box)
{
    const Rect r{0, 0, box->width(), box->height()};
    if (!editor.backBuffer) return;
    platform::Surface& back = *editor.backBuffer;
    const QSize shown(r.width(), r.height());

    const int x = editor.scrollX;
    if (editor.backgroundSurface) {
        BltShown(back, {0, 0, 640 - x, 480}, *editor.backgroundSurface, {x, 0, 640, 480}, false, shown);
        BltShown(back, {640 - x, 0, 640, 480}, *editor.backgroundSurface, {0, 0, x, 480}, false, shown);
    }
    editor.scrollX = x + 1 >= 640 ? 0 : x + 1;

    const int y = editor.spriteY;
    const Rect spriteDest{0, 0, 600, 480};
    const Rect spriteSrc{0, y, 600, y + 480};
    editor.spriteY = y + editor.spriteStep;
    if (editor.spriteY > 320) {
        editor.spriteY = 320;
        editor.spriteStep = -1;
    } else if (editor.spriteY < 0) {
        editor.spriteY = 0;
        editor.spriteStep = 1;
    }
    if (editor.spriteSurface) BltShown(back, spriteDest, *editor.spriteSurface, spriteSrc, true, shown);

    const QPoint p = window->mapToGlobal(QPoint(0, 0)) + box->pos();
    editor.primarySurface->Blt({p.x() + r.left, p.y() + r.top, p.x() + r.right, p.y() + r.bottom}, back,
                               {0, 0, r.width(), r.height()}, false);
}

platform::Surface* LoadBitmapSurface(platform::SurfaceLayer* surfaces, const QString& name)
{
    return SurfaceFromBitmap(surfaces, ReadBitmap(PictureBytes(name)));
}

platform::Surface* SurfaceFromBmp(platform::SurfaceLayer* surfaces, const QByteArray& file)
{
    return SurfaceFromBitmap(surfaces, ReadBitmap(PictureBytes(std::span(
                                           reinterpret_cast<const std::uint8_t*>(file.constData()),
                                           static_cast<std::size_t>(file.size())))));
}

platform::SurfacePalette* LoadBitmapPalette(platform::SurfaceLayer* surfaces, const QString& name)
{
    return PaletteFromBitmap(surfaces, ReadBitmap(PictureBytes(name)));
}

std::uint32_t MatchSurfaceColor(platform::Surface* surface, std::uint32_t color)
{
    QImage& image = surface->image();
    if (image.isNull()) return 0;
    const QRgb wanted = qRgb(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                             static_cast<int>(color >> 16 & 0xFF));
    // An indexed surface is keyed by colour (Surface::SetColorKey).
    if (surface->bitsPerPixel() == 8) return wanted;
    // Let the surface store the colour in its own format, then read the raw value.
    const QRgb remembered = image.pixel(0, 0);
    image.setPixel(0, 0, wanted);
    // Our other surfaces hold 32-bit pixels, so the whole first word is the value.
    const std::uint32_t value = *static_cast<const std::uint32_t*>(surface->Lock());
    surface->Unlock();
    image.setPixel(0, 0, remembered);
    return value;
}
