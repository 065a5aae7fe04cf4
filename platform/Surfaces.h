#pragma once
// A small software surface layer for the animated preview: surfaces are images
// with rectangle blits (optionally skipping a source colour key), a clipper
// binds the screen surface to a window, and a blit to the screen surface lands
// on that window's client area, clipped to it.

#include "Rect.h"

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
    Surface(int width, int height, bool primary);

    // Copies `src` of `source` onto `dest` of this surface; with `useColorKey`
    // the source's key pixels are skipped. False when nothing could be drawn.
    bool Blt(const Rect& dest, const Surface& source, const Rect& src, bool useColorKey);
    void SetClipper(Clipper* clipper) { clipper_ = clipper; }
    void SetPalette(SurfacePalette* palette) { palette_ = palette; }
    void SetColorKey(std::uint32_t key) { colorKey_ = key; }

    // Direct access to the pixels between Lock and Unlock (32-bit pixels).
    std::uint32_t* Lock() { return reinterpret_cast<std::uint32_t*>(image_.bits()); }
    void Unlock() {}

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

private:
    bool BltToWindow(const Rect& dest, const Surface& source, const Rect& src);

    QImage image_;
    bool primary_;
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
    Surface* CreateSurface(int width, int height);
    Clipper* CreateClipper();
    SurfacePalette* CreatePalette(const std::array<QRgb, 256>& entries);

private:
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Clipper>> clippers_;
    std::vector<std::unique_ptr<SurfacePalette>> palettes_;
};

}  // namespace platform
