#include "Preview.h"

#include "EditorState.h"
#include "Form.h"
#include "Surfaces.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QWidget>

#include <memory>

namespace {

std::unique_ptr<platform::SurfaceLayer> layer;

// The pictures are read with a size limit, so a huge file cannot exhaust memory.
QImage ReadBitmap(const QString& name)
{
    // The reader also tries `name` with an image suffix appended. Where there is
    // no such file at all, as in an empty folder, say so without making a
    // reader, which loads every image format plugin to look.
    const QFileInfo file(name);
    if (!file.exists() &&
        file.dir().entryList({file.fileName() + QLatin1String(".*")}, QDir::Files | QDir::Hidden).isEmpty())
        return {};
    QImageReader reader(name);
    reader.setAllocationLimit(64);  // megabytes
    return reader.read();
}

// A surface holding the bitmap, or null when there is none.
platform::Surface* SurfaceFromBitmap(platform::SurfaceLayer* surfaces, const QImage& bitmap)
{
    if (bitmap.isNull()) return nullptr;
    platform::Surface* surface = surfaces->CreateSurface(bitmap.width(), bitmap.height());
    if (surface) surface->image() = bitmap.convertToFormat(QImage::Format_RGB32);
    return surface;
}

// A palette from the bitmap's colour table; entries it does not give are black.
platform::SurfacePalette* PaletteFromBitmap(platform::SurfaceLayer* surfaces, const QImage& bitmap)
{
    if (bitmap.isNull()) return nullptr;
    std::array<QRgb, 256> entries{};
    const QList<QRgb> table = bitmap.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i) entries[static_cast<std::size_t>(i)] = table[i];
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
    editor.clipper = layer->CreateClipper();
    editor.clipper->SetHWnd(window);
    editor.primarySurface->SetClipper(editor.clipper);
    // The sprite picture gives both the palette and the sprite layer: read it once.
    const QImage sprites = ReadBitmap(QStringLiteral("sample.bmp"));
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

void RenderPreviewFrame(platform::Form* window, QWidget* box)
{
    const Rect r{0, 0, box->width(), box->height()};
    if (!editor.backBuffer) return;
    platform::Surface& back = *editor.backBuffer;

    const int x = editor.scrollX;
    if (editor.backgroundSurface) {
        back.Blt({0, 0, 640 - x, 480}, *editor.backgroundSurface, {x, 0, 640, 480}, false);
        back.Blt({640 - x, 0, 640, 480}, *editor.backgroundSurface, {0, 0, x, 480}, false);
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
    if (editor.spriteSurface) back.Blt(spriteDest, *editor.spriteSurface, spriteSrc, true);

    const QPoint p = window->mapToGlobal(QPoint(0, 0)) + box->pos();
    editor.primarySurface->Blt({p.x() + r.left, p.y() + r.top, p.x() + r.right, p.y() + r.bottom}, back,
                               {0, 0, r.width(), r.height()}, false);
}

platform::Surface* LoadBitmapSurface(platform::SurfaceLayer* surfaces, const QString& name)
{
    return SurfaceFromBitmap(surfaces, ReadBitmap(name));
}

platform::SurfacePalette* LoadBitmapPalette(platform::SurfaceLayer* surfaces, const QString& name)
{
    return PaletteFromBitmap(surfaces, ReadBitmap(name));
}

std::uint32_t MatchSurfaceColor(platform::Surface* surface, std::uint32_t color)
{
    QImage& image = surface->image();
    if (image.isNull()) return 0;
    // Let the surface store the colour in its own format, then read the raw value.
    const QRgb remembered = image.pixel(0, 0);
    image.setPixel(0, 0, qRgb(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                              static_cast<int>(color >> 16 & 0xFF)));
    // Our surfaces hold 32-bit pixels, so the whole first word is the value.
    const std::uint32_t value = *surface->Lock();
    surface->Unlock();
    image.setPixel(0, 0, remembered);
    return value;
}
