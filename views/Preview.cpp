#include "views/Preview.h"

#include "platform/Form.h"
#include "platform/Surfaces.h"
#include "work/EditorState.h"

#include "formats/BmpFormat.h"
#include "platform/files/BoundedRead.h"

#include <QFile>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

std::unique_ptr<platform::SurfaceLayer> layer;

// The rows of a frame that the box (previewBox, 128x128) shows.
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
constexpr std::size_t kBandBytes = 16 * 1024;

// Decodes picture rows [top, bottom) (top row first) into `image`, its size
// and kind, a band of rows at a time. Run-length coded pixels are one stream,
// so they are decoded whole whatever rows are asked for.
BmpFault DecodeBitmapRows(const Bitmap& bitmap, QImage& image, int top, int bottom)
{
    const BmpLayout& layout = bitmap.layout;
    std::vector<std::uint8_t> scratch;
    if (!BmpRowsStandAlone(layout)) {
        const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(bitmap.source.size(), layout.fileBytes));
        const std::span<const std::uint8_t> file = bitmap.source.Bytes(0, end, scratch);
        if (file.size() != end) return BmpFault::Truncated;
        return DecodeBmpIndices(layout, file, image.bits(), image.bytesPerLine());
    }
    // The same rows in file order, which is bottom-up unless topDown.
    const int firstRow = layout.topDown ? top : layout.height - bottom;
    const int endRow = layout.topDown ? bottom : layout.height - top;
    const std::size_t rowBytes = BmpRowBytes(layout);
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    for (int first = firstRow; first < endRow; first += bandRows) {
        const int count = std::min(bandRows, endRow - first);
        const std::size_t bytes = rowBytes * static_cast<std::size_t>(count);
        const std::span<const std::uint8_t> band =
            bitmap.source.Bytes(layout.pixelOffset + rowBytes * static_cast<std::size_t>(first), bytes, scratch);
        if (band.size() != bytes) return BmpFault::Truncated;
        const BmpFault fault =
            layout.indexed()
                ? DecodeBmpIndexRows(layout, band, first, count, image.bits(), image.bytesPerLine())
                : DecodeBmpColourRows(layout, band, first, count, reinterpret_cast<std::uint32_t*>(image.bits()),
                                      image.bytesPerLine() / 4);
        if (fault != BmpFault::None) return fault;
    }
    return BmpFault::None;
}

// An empty surface for the picture: palettised pictures keep their colour
// indices; the others become 32-bit pixels. Null when there is no picture.
platform::Surface* SurfaceFor(platform::SurfaceLayer* surfaces, const std::optional<Bitmap>& bitmap)
{
    if (!bitmap) return nullptr;
    const BmpLayout& layout = bitmap->layout;
    platform::Surface* surface = layout.indexed()
                                     ? surfaces->CreateIndexedSurface(layout.width, layout.height, layout.colours)
                                     : surfaces->CreateSurface(layout.width, layout.height);
    return surface && !surface->image().isNull() ? surface : nullptr;
}

// Decodes rows [top, bottom) of the picture into its surface (all of them
// when run-length coded: StartPicture asks for no fewer); false when the file
// no longer gives them.
bool FillRows(platform::Surface& surface, const Bitmap& bitmap, int top, int bottom)
{
    surface.PrepareRows(top, bottom);
    return DecodeBitmapRows(bitmap, surface.image(), top, bottom) == BmpFault::None;
}

// The whole picture in a new surface, or null when there is none.
platform::Surface* SurfaceFromBitmap(platform::SurfaceLayer* surfaces, const std::optional<Bitmap>& bitmap)
{
    platform::Surface* surface = SurfaceFor(surfaces, bitmap);
    return surface && FillRows(*surface, *bitmap, 0, bitmap->layout.height) ? surface : nullptr;
}

// A picture of the preview whose surface holds only some of its rows so far:
// those the first frame shows are decoded while the window is built, and the
// rest once it has shown itself (FinishPreviewPictures), or as soon as a
// frame needs them. Its file stays open until then.
struct UnfinishedPicture {
    Bitmap bitmap;
    platform::Surface* surface;
    platform::Surface** slot;  // the editor's pointer, cleared if the rest fails
    int top, bottom;           // the rows decoded
};
std::vector<UnfinishedPicture> unfinished;

// Starts the picture in `slot` with rows [top, bottom) decoded.
void StartPicture(platform::SurfaceLayer* surfaces, std::optional<Bitmap> bitmap, platform::Surface** slot, int top,
                  int bottom)
{
    *slot = SurfaceFor(surfaces, bitmap);
    if (!*slot) return;
    top = std::clamp(top, 0, bitmap->layout.height);
    bottom = std::clamp(bottom, top, bitmap->layout.height);
    // Run-length coded pixels are one stream: decoded whole now.
    if (!BmpRowsStandAlone(bitmap->layout)) {
        top = 0;
        bottom = bitmap->layout.height;
    }
    if (!FillRows(**slot, *bitmap, top, bottom)) {
        *slot = nullptr;
        return;
    }
    if (top > 0 || bottom < bitmap->layout.height)
        unfinished.push_back({std::move(*bitmap), *slot, slot, top, bottom});
}

// Decodes the rest of `picture`; false, and the picture left out, when its
// file no longer gives it.
bool Finish(UnfinishedPicture& picture)
{
    if (FillRows(*picture.surface, picture.bitmap, 0, picture.top) &&
        FillRows(*picture.surface, picture.bitmap, picture.bottom, picture.bitmap.layout.height))
        return true;
    if (*picture.slot == picture.surface) *picture.slot = nullptr;
    return false;
}

// Makes sure that `surface`, if it is an unfinished picture, holds rows
// [top, bottom), finishing it if not; a picture that fails then is left out.
void EnsureRows(const platform::Surface* surface, int top, int bottom)
{
    const auto picture = std::find_if(unfinished.begin(), unfinished.end(),
                                      [&](const UnfinishedPicture& p) { return p.surface == surface; });
    if (picture == unfinished.end() || (top >= picture->top && bottom <= picture->bottom)) return;
    Finish(*picture);
    unfinished.erase(picture);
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
    // Pictures left unfinished belong to the layer about to be replaced.
    unfinished.clear();
    layer = platform::SurfaceLayer::Create();
    if (!layer) return false;
    editor.directDraw = layer.get();
    editor.primarySurface = layer->CreatePrimarySurface();
    editor.backBuffer = layer->CreateSurface(640, 480);
    // Frames are composed only where the box shows them (RenderPreviewFrame).
    if (editor.backBuffer) editor.backBuffer->PrepareRows(0, kShownRows);
    editor.clipper = layer->CreateClipper();
    editor.clipper->SetHWnd(window);
    editor.primarySurface->SetClipper(editor.clipper);
    // The sprite picture gives both the palette and the sprite layer: read it
    // once. Of both pictures, only the rows the first frame shows are decoded
    // before the window first shows itself.
    std::optional<Bitmap> sprites = ReadBitmap(PictureBytes(QStringLiteral("sample.bmp")));
    editor.previewPalette = PaletteFromBitmap(layer.get(), sprites);
    editor.primarySurface->SetPalette(editor.previewPalette);
    StartPicture(layer.get(), std::move(sprites), &editor.spriteSurface, editor.spriteY, editor.spriteY + kShownRows);
    StartPicture(layer.get(), ReadBitmap(PictureBytes(QStringLiteral("back.bmp"))), &editor.backgroundSurface, 0,
                 kShownRows);
    // A missing picture is simply not drawn.
    if (editor.spriteSurface) editor.spriteSurface->SetColorKey(MatchSurfaceColor(editor.spriteSurface, 0x0000FF00));
    return true;
}

void FinishPreviewPictures()
{
    for (UnfinishedPicture& picture : unfinished) Finish(picture);
    unfinished.clear();
}

void ReleasePreview()
{
    unfinished.clear();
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

    // The source rows the box shows; pictures still without them finish first.
    const int rows = std::min(480, shown.height());
    EnsureRows(editor.backgroundSurface, 0, rows);
    EnsureRows(editor.spriteSurface, editor.spriteY, editor.spriteY + rows);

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
