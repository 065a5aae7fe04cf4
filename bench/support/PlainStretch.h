#pragma once
// The floor that picture painting is measured against: the simplest
// nearest-neighbour stretch of a canvas rectangle into a 256x256 image through
// a 256-entry table built once.

#include "platform/Rect.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"

#include <QImage>

#include <cstdint>

namespace bench {

inline void MakePlainLookupTable(std::uint32_t (&lut)[256])
{
    for (int i = 0; i < 256; ++i) lut[i] = 0xFF000000u | ColorTable[static_cast<std::size_t>(i)];
}

inline void PlainLookupStretch(const std::uint32_t (&lut)[256], const Rect& src, QImage& image)
{
    const int sw = src.width(), sh = src.height();
    for (int dy = 0; dy < 256; ++dy) {
        const std::uint8_t* row = editor.canvas + (src.top + dy * sh / 256) * kCanvasSide + src.left;
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(dy));
        for (int dx = 0; dx < 256; ++dx) out[dx] = lut[row[dx * sw / 256]];
    }
}

}  // namespace bench
