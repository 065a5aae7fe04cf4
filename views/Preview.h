#pragma once
// The animated preview box: a background that scrolls left one pixel per frame
// under a colour-keyed sprite layer sliding up and down, composed off screen
// and shown in the box at the top left of the main window.

#include <QByteArray>
#include <QString>

#include <cstdint>

class QWidget;

namespace platform {
class Form;
class Surface;
class SurfaceLayer;
class SurfacePalette;
}

// Sets up the surfaces for `window`; false when there is no screen to draw on.
bool InitPreview(platform::Form* window);
// Decodes what is left of the preview pictures: the start decodes only what
// the first frame shows, and leaves the rest for after the window's first
// paint. A frame that needs more finishes its picture first.
void FinishPreviewPictures();
// Composes one frame, shows its top-left part in `box` and advances the animation.
void RenderPreviewFrame(platform::Form* window, QWidget* box);

platform::Surface* LoadBitmapSurface(platform::SurfaceLayer* layer, const QString& name);
// The surface for the bytes of a BMP file, its preparation for the preview:
// palettised pictures keep their colour indices, others become 32-bit pixels.
// Null when the reader refuses the file.
platform::Surface* SurfaceFromBmp(platform::SurfaceLayer* layer, const QByteArray& file);
platform::SurfacePalette* LoadBitmapPalette(platform::SurfaceLayer* layer, const QString& name);
// The surface's pixel value for a colour 0x00BBGGRR.
std::uint32_t MatchSurfaceColor(platform::Surface* surface, std::uint32_t color);

// Releases the surface layer; for tests that build the main window again.
void ReleasePreview();
