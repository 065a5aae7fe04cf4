#include "Preview.h"

#include "EditorState.h"
#include "Form.h"
#include "Surfaces.h"

#include "BmpFormat.h"
#include "FileIo.h"

#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>

namespace {

std::unique_ptr<platform::SurfaceLayer> layer;

// The rows of a frame that the box (Image4, 128x128) shows.
constexpr int kShownRows = 128;

// A picture file's bytes and its layout, or nothing when it is missing or is
// no BMP that the reader takes. Only as many bytes are read as the layout
// needs, so a huge file costs no more than a right-sized one.
struct Bitmap {
    QByteArray bytes;
    BmpLayout layout;

    std::span<const std::uint8_t> file() const
    {
        return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
    }
};

std::optional<Bitmap> ReadBitmap(const QString& name)
{
    Bitmap bitmap;
    std::optional<QByteArray> bytes = platform::ReadFileBounded(name, kBmpHeadBytes);
    if (!bytes) return std::nullopt;
    bitmap.bytes = std::move(*bytes);
    if (ReadBmpLayout(bitmap.file(), bitmap.layout) != BmpFault::None) return std::nullopt;
    if (bitmap.layout.fileBytes > static_cast<std::size_t>(bitmap.bytes.size()) &&
        bitmap.bytes.size() == static_cast<qsizetype>(kBmpHeadBytes)) {
        bytes = platform::ReadFileBounded(name, bitmap.layout.fileBytes);
        if (!bytes) return std::nullopt;
        bitmap.bytes = std::move(*bytes);
        // The file may have changed in between: its layout is read again.
        if (ReadBmpLayout(bitmap.file(), bitmap.layout) != BmpFault::None) return std::nullopt;
    }
    if (CheckBmpLength(bitmap.layout, bitmap.file().size()) != BmpFault::None) return std::nullopt;
    return bitmap;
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
    QImage& image = surface->image();
    const BmpFault fault =
        layout.indexed()
            ? DecodeBmpIndices(layout, bitmap->file(), image.bits(), image.bytesPerLine())
            : DecodeBmpColours(layout, bitmap->file(), reinterpret_cast<std::uint32_t*>(image.bits()),
                               image.bytesPerLine() / 4);
    return fault == BmpFault::None ? surface : nullptr;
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
    const std::optional<Bitmap> sprites = ReadBitmap(QStringLiteral("sample.bmp"));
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
    return SurfaceFromBitmap(surfaces, ReadBitmap(name));
}

platform::Surface* SurfaceFromBmp(platform::SurfaceLayer* surfaces, const QByteArray& file)
{
    Bitmap bitmap{file, {}};
    if (ReadBmpLayout(bitmap.file(), bitmap.layout) != BmpFault::None ||
        CheckBmpLength(bitmap.layout, bitmap.file().size()) != BmpFault::None)
        return nullptr;
    return SurfaceFromBitmap(surfaces, bitmap);
}

platform::SurfacePalette* LoadBitmapPalette(platform::SurfaceLayer* surfaces, const QString& name)
{
    return PaletteFromBitmap(surfaces, ReadBitmap(name));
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
