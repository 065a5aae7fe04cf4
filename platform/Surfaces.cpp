/*
 * Copies rectangles of pixels between memory surfaces and onto a window, and creates the surfaces,
 * clippers and palettes involved. Blt checks the rectangles, then takes one of three paths: to the
 * window through the clipper, from colour indices through a table, or from 32-bit pixels directly.
 * A primary surface holds no pixels of its own; what is copied to it lands in the form's canvas
 * and is flushed at once. SurfaceLayer owns the objects it creates and hands out plain pointers to
 * them.
 */
#include "platform/Surfaces.h"

#include "platform/Form.h"
#include "platform/WholePages.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

// Empty rectangles pass here, so Blt can treat an empty copy as a success.
bool Inside(const Rect& r, const QImage& image)
{
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= image.width() &&
           r.bottom <= image.height();
}

// A black image whose memory comes zeroed from the system (zero is black in
// 32-bit RGB), so its pages cost memory only once something is drawn there
// (or PrepareRows makes them present).
QImage BlackImage(int width, int height)
{
    if (width <= 0 || height <= 0) return {};
    const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    auto* pixels = static_cast<uchar*>(std::calloc(bytes, 1));
    if (!pixels) return {};
    // The image does not copy the memory; the cleanup function frees it when the last QImage
    // sharing it goes.
    return QImage(pixels, width, height, width * 4, QImage::Format_RGB32, [](void* p) { std::free(p); }, pixels);
}

// Colour indices, all 0, from zeroed memory like BlackImage; rows are whole
// words.
QImage IndexImage(int width, int height)
{
    if (width <= 0 || height <= 0) return {};
    // Rounds up to a multiple of 4, as QImage expects of its rows: width 5 gives a stride of 8.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
    auto* pixels = static_cast<uchar*>(std::calloc(stride * static_cast<std::size_t>(height), 1));
    if (!pixels) return {};
    return QImage(pixels, width, height, static_cast<qsizetype>(stride), QImage::Format_Indexed8,
                  [](void* p) { std::free(p); }, pixels);
}

}  // namespace

Surface::Surface(int width, int height, Kind kind)
    : image_(kind == Kind::Primary    ? QImage()
             : kind == Kind::Indexed8 ? IndexImage(width, height)
                                      : BlackImage(width, height)),
      kind_(kind)
{
}

void Surface::PrepareRows(int top, int bottom)
{
    // Rows outside the image are clamped away, so a caller may pass a range that overshoots.
    top = std::max(top, 0);
    bottom = std::min(bottom, image_.height());
    if (image_.isNull() || bottom <= top) return;
    PrepareWholePages(image_.scanLine(top),
                      static_cast<std::size_t>(image_.bytesPerLine()) * static_cast<std::size_t>(bottom - top));
}

bool Surface::Blt(const Rect& dest, const Surface& source, const Rect& src, bool useColorKey)
{
    // There is no stretching: both rectangles must have the same size.
    if (src.width() != dest.width() || src.height() != dest.height()) return false;
    if (!Inside(src, source.image_)) return false;
    if (src.width() == 0 || src.height() == 0) return true;
    // This comes before the check of dest against image_, because here dest is in screen
    // coordinates and image_ is null. The colour key is not applied on this path.
    if (kind_ == Kind::Primary) return BltToWindow(dest, source, src);
    if (kind_ != Kind::Rgb32 || !Inside(dest, image_)) return false;
    if (source.kind_ == Kind::Indexed8) {
        BltIndexed(dest, source, src, useColorKey && source.colorKey_);
        return true;
    }
    if (!useColorKey || !source.colorKey_) {
        QPainter painter(&image_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(dest.left, dest.top), source.image_,
                          QRect(src.left, src.top, src.width(), src.height()));
        return true;
    }
    const std::uint32_t key = *source.colorKey_;
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(source.image_.constScanLine(src.top + y)) + src.left;
        auto* out = reinterpret_cast<std::uint32_t*>(image_.scanLine(dest.top + y)) + dest.left;
        for (int x = 0; x < src.width(); ++x) {
            if (in[x] != key) out[x] = in[x];
        }
    }
    return true;
}

void Surface::BltIndexed(const Rect& dest, const Surface& source, const Rect& src, bool useColorKey)
{
    std::array<std::uint32_t, 256> colours;
    // Indices beyond the end of the colour table come out as opaque black, so every byte value has
    // an entry.
    colours.fill(0xFF000000u);
    const QList<QRgb> table = source.image_.colorTable();
    for (qsizetype i = 0; i < table.size() && i < 256; ++i) colours[static_cast<std::size_t>(i)] = table[i];
    std::array<bool, 256> skip{};
    // The key is compared with colours, not indices, so all indices that share the key's colour
    // are left out.
    if (useColorKey)
        for (std::size_t i = 0; i < 256; ++i) skip[i] = colours[i] == *source.colorKey_;
    for (int y = 0; y < src.height(); ++y) {
        const uchar* in = source.image_.constScanLine(src.top + y) + src.left;
        auto* out = reinterpret_cast<std::uint32_t*>(image_.scanLine(dest.top + y)) + dest.left;
        for (int x = 0; x < src.width(); ++x) {
            if (!skip[in[x]]) out[x] = colours[in[x]];
        }
    }
}

bool Surface::BltToWindow(const Rect& dest, const Surface& source, const Rect& src)
{
    Form* window = clipper_ ? clipper_->window() : nullptr;
    if (!window || !window->isVisible() || window->isMinimized()) return false;
    // Screen coordinates to the window's client area, clipped to it.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QRect target = QRect(dest.left - origin.x(), dest.top - origin.y(), dest.width(), dest.height());
    const QRect visible = target.intersected(window->canvas().rect());
    // A copy that falls wholly outside the client area counts as done, unlike one to a hidden or
    // minimized window, which returns false.
    if (visible.isEmpty()) return true;
    // Shifts the source by as much as was clipped off: with dest.left 100 and the client area
    // starting at 110, target.left is -10, visible starts at 0 and reading starts at src.left +
    // 10.
    const QRect from = visible.translated(src.left - target.left(), src.top - target.top());
    QPainter painter(&window->canvas());
    painter.drawImage(visible.topLeft(), source.image_, from);
    // Ended first, so that no painter is still active on the canvas when it is flushed.
    painter.end();
    window->flush(visible);
    return true;
}

std::unique_ptr<SurfaceLayer> SurfaceLayer::Create()
{
    if (!QGuiApplication::primaryScreen()) return nullptr;
    return std::unique_ptr<SurfaceLayer>(new SurfaceLayer());
}

Surface* SurfaceLayer::CreatePrimarySurface()
{
    surfaces_.push_back(std::make_unique<Surface>(0, 0, Surface::Kind::Primary));
    return surfaces_.back().get();
}

Surface* SurfaceLayer::CreateSurface(int width, int height)
{
    if (width <= 0 || height <= 0) return nullptr;
    // If the pixel memory cannot be had, a surface with a null image is still returned, and any
    // Blt to it that is not empty returns false.
    surfaces_.push_back(std::make_unique<Surface>(width, height, Surface::Kind::Rgb32));
    return surfaces_.back().get();
}

Surface* SurfaceLayer::CreateIndexedSurface(int width, int height, const std::array<QRgb, 256>& colours)
{
    if (width <= 0 || height <= 0) return nullptr;
    auto surface = std::make_unique<Surface>(width, height, Surface::Kind::Indexed8);
    surface->image().setColorTable(QList<QRgb>(colours.begin(), colours.end()));
    surfaces_.push_back(std::move(surface));
    return surfaces_.back().get();
}

Clipper* SurfaceLayer::CreateClipper()
{
    clippers_.push_back(std::make_unique<Clipper>());
    return clippers_.back().get();
}

SurfacePalette* SurfaceLayer::CreatePalette(const std::array<QRgb, 256>& entries)
{
    palettes_.push_back(std::make_unique<SurfacePalette>());
    palettes_.back()->entries = entries;
    return palettes_.back().get();
}

}  // namespace platform
