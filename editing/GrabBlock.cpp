/*
 * Copies the selected rectangle of the current bank into a block of its own and writes it back
 * elsewhere on the canvas. GrabRegion fills the block and hands it to editor.grabBuffer, where
 * StampBlock finds it. The size travels in the block's header, so the region may change between
 * grab and stamp.
 */
#include "editing/GrabBlock.h"

#include "editing/CanvasCommit.h"
#include "work/EditorState.h"
#include "work/GlobalBlock.h"
#include "work/PictureCanvas.h"

#include <algorithm>
#include <cstring>

namespace {

void StoreU16(std::uint8_t* at, int value)
{
    // The cast keeps the low 16 bits. memcpy stores them in the machine's byte order and needs no
    // alignment; LoadU16 must read them back the same way.
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(at, &v, sizeof v);
}

int LoadU16(const std::uint8_t* at)
{
    std::uint16_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace

int GrabWidth(const std::uint8_t* block)
{
    return LoadU16(block);
}

int GrabHeight(const std::uint8_t* block)
{
    return LoadU16(block + 2);
}

bool GrabRegion()
{
    if (!RegionHasPixels()) return false;
    const Rect& region = editor.region;
    const int w = region.width();
    const int h = region.height();
    GlobalBlock block = AllocateZeroedBlock(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) +
                                            kGrabSpareBytes);
    if (!block) return false;
    StoreU16(block.get(), w);
    StoreU16(block.get() + 2, h);
    const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
    std::uint8_t* pixels = block.get() + kGrabHeaderBytes;
    for (int r = 0; r < h; ++r) {
        std::memcpy(pixels + static_cast<std::size_t>(r) * static_cast<std::size_t>(w),
                    &CanvasPixel(editor.canvas, bank.left + region.left, bank.top + region.top + r),
                    static_cast<std::size_t>(w));
    }
    editor.grabBuffer = std::move(block);
    return true;
}

void StampBlock(int left, int top, int right, int bottom, std::uint8_t* target)
{
    const std::uint8_t* block = editor.grabBuffer.get();
    // A negative width or height passes this test, but the loops below then run zero times.
    if (!block || right - left == 0 || bottom - top == 0 || !target) return;
    const int width = GrabWidth(block);
    const int rows = std::min(GrabHeight(block), bottom - top);
    // Only the column count is cut; width stays the row length of the block. A grab 10 wide cut to
    // 4 columns still starts row 1 at index 10.
    const int columns = std::min(width, right - left);
    const std::uint8_t* pixels = block + kGrabHeaderBytes;
    // The stamp starts on the pressed pixel, inside the view, and ends at the
    // view's right and bottom edges, so the clip only guards the canvas.
    const ClipWindow clip = ViewClipWindow();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (clip.drawable(left + c, top + r)) CommitPixel(target, left + c, top + r, pixels[r * width + c]);
        }
    }
}
