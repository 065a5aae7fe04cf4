#pragma once
// A small software surface layer for the animated preview: surfaces are images
// with rectangle blits (optionally skipping a source colour key), a clipper
// binds the screen surface to a window, and a blit to the screen surface lands
// on that window's client area, clipped to it. Surfaces hold 32-bit pixels, or
// 8-bit colour indices with a colour table of their own (a quarter of the
// memory for a palettised picture); blits between them give 32-bit pixels.

#include "platform/Rect.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Form;

class SurfacePalette {
public:
    std::array<QRgb, 256> entries{};
};

class Clipper {
public:
    void SetHWnd(Form* window) { window_ = window; }
    Form* window() const { return window_; }

private:
    Form* window_ = nullptr;
};

class Surface {
public:
    enum class Kind { Primary, Rgb32, Indexed8 };
    Surface(int width, int height, Kind kind);

    // Copies `src` of `source` onto `dest` of this surface; with `useColorKey`
    // the source's key pixels are skipped. False when nothing could be drawn,
    // also for a destination of colour indices.
    bool Blt(const Rect& dest, const Surface& source, const Rect& src, bool useColorKey);
    void SetClipper(Clipper* clipper) { clipper_ = clipper; }
    void SetPalette(SurfacePalette* palette) { palette_ = palette; }
    // The key is a pixel value. An indexed surface is keyed by colour instead:
    // its key is the 32-bit pixel (0xFFRRGGBB) of the colour to skip, so every
    // index of that colour is skipped and a colour its table lacks skips none.
    void SetColorKey(std::uint32_t key) { colorKey_ = key; }

    // Direct access to the pixels between Lock and Unlock: 32 bits a pixel, or
    // one byte a pixel on an indexed surface.
    void* Lock() { return image_.bits(); }
    void Unlock() {}
    int bitsPerPixel() const { return image_.depth(); }
    // Makes the memory of rows [top, bottom) present at once, ahead of
    // writing them whole (see CreateSurface).
    void PrepareRows(int top, int bottom);
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

private:
    bool BltToWindow(const Rect& dest, const Surface& source, const Rect& src);
    void BltIndexed(const Rect& dest, const Surface& source, const Rect& src, bool useColorKey);

    QImage image_;
    Kind kind_;
    Clipper* clipper_ = nullptr;
    SurfacePalette* palette_ = nullptr;
    std::optional<std::uint32_t> colorKey_;
};

// Owns every object it creates, for the life of the process.
class SurfaceLayer {
public:
    // Fails (null) when there is no screen to draw on.
    static std::unique_ptr<SurfaceLayer> Create();

    Surface* CreatePrimarySurface();
    // A black surface. Its memory is taken page by page as it is drawn on,
    // or a band of rows at once with PrepareRows.
    Surface* CreateSurface(int width, int height);
    // A surface of colour indices, all 0, whose pixels show as `colours`
    // (0xFFRRGGBB); its memory is taken as the black surface's is.
    Surface* CreateIndexedSurface(int width, int height, const std::array<QRgb, 256>& colours);
    Clipper* CreateClipper();
    SurfacePalette* CreatePalette(const std::array<QRgb, 256>& entries);

private:
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Clipper>> clippers_;
    std::vector<std::unique_ptr<SurfacePalette>> palettes_;
};

}  // namespace platform
