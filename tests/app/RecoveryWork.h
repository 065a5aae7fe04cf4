#pragma once
// A work of seeded banks and palette with unsaved changes in two banks and the
// palette: what the recovery tests write in one process and expect in another.

#include "work/EditorState.h"
#include "work/History.h"
#include "work/PictureCanvas.h"

#include <random>

inline void MakeSeededWork(unsigned seed)
{
    std::mt19937 random(seed);
    for (int y = 0; y < kBankAreaHeight; ++y)
        for (int x = 0; x < kBankAreaWidth; ++x) CanvasPixel(editor.canvas, x, y) = static_cast<std::uint8_t>(random());
    for (std::size_t i = 0; i < 256; ++i) ColorTable[i] = random() & 0xFFFFFF;
    ResetHistory();
    // Unsaved: a stroke in bank 1, a pixel in bank 6, one colour.
    for (int x = 0; x < 40; ++x) CanvasPixel(editor.canvas, 130 + x, 20) = static_cast<std::uint8_t>(random());
    CanvasPixel(editor.canvas, 300, 200) ^= 0xFF;
    ColorTable[77] ^= 0x00102030;
    RecordHistoryStep();
}
