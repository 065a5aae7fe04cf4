/*
 * Owns the memory behind editor.canvas, which is valid from a successful allocation until the
 * release that also forgets the history, and fills the colour table.
 */
#include "work/PictureCanvas.h"

#include "work/EditorState.h"
#include "work/GlobalBlock.h"
#include "work/History.h"

std::array<std::uint32_t, 257> ColorTable{};

namespace {
ZeroedPages canvasBlock;
}

bool AllocatePictureCanvas()
{
    canvasBlock = AllocateZeroedPages(kCanvasBytes);
    editor.canvas = canvasBlock.get();
    return editor.canvas != nullptr;
}

void ReleasePictureCanvas()
{
    canvasBlock.reset();
    editor.canvas = nullptr;
    ForgetHistory();
}

void WriteDefaultPalette()
{
    for (std::uint32_t i = 0; i < 256; ++i) {
        // Entry 5 has bits 0 and 2, so 0xFF00FF; the pattern repeats after eight entries.
        ColorTable[i] = ((i & 1) ? 0x0000FFu : 0u) | ((i & 2) ? 0x00FF00u : 0u) | ((i & 4) ? 0xFF0000u : 0u);
    }
}
