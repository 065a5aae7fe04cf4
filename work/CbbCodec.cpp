/*
 * Hands the codec library the address of the bank's top-left canvas pixel with the canvas side as
 * the row stride, so pixels are converted in place with no buffer between.
 */
#include "work/CbbCodec.h"

#include "work/EditorState.h"
#include "work/PictureCanvas.h"

// Needs an allocated canvas with the whole bank inside it.
void DecodeCbbBank(int x0, int y0, std::span<const std::uint8_t, kCbbFileBytes> bytes)
{
    DecodeCbbPixels(bytes, &CanvasPixel(editor.canvas, x0, y0), kCanvasSide);
}

void EncodeCbbBank(int x0, int y0, std::span<std::uint8_t, kCbbFileBytes> bytes)
{
    EncodeCbbPixels(&CanvasPixel(editor.canvas, x0, y0), kCanvasSide, bytes);
}

void DecodeCbbBankPortable(int x0, int y0, std::span<const std::uint8_t, kCbbFileBytes> bytes)
{
    DecodeCbbPixelsPortable(bytes, &CanvasPixel(editor.canvas, x0, y0), kCanvasSide);
}

void EncodeCbbBankPortable(int x0, int y0, std::span<std::uint8_t, kCbbFileBytes> bytes)
{
    EncodeCbbPixelsPortable(&CanvasPixel(editor.canvas, x0, y0), kCanvasSide, bytes);
}
