/*
 * Carries a rectangle of canvas pixels to another place through one heap block with a small
 * header. A drag passes through CopySelection and PaneToCanvas to become canvas coordinates, and
 * CopyRectToBlock then fills BankCopyBlock from them. PasteAtPanePoint turns a pane point into a
 * destination area for PasteBlock, which reads the same block and leaves it in place for further
 * pastes. The copy and paste routines do no bounds check against the canvas, so it must exist and
 * the rectangles must lie inside it.
 */
#include "windows/BankCopy.h"

#include "work/EditorState.h"
#include "work/PictureCanvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

GlobalBlock BankCopyBlock;

namespace {

constexpr int kPaneSize = 256;

// Writes the low byte first whatever the host's byte order; bits above `bytes` are dropped, so
// 0x1234 in 2 bytes becomes 34 12.
void StoreLe(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t LoadLe(const std::uint8_t* at, int bytes)
{
    std::uint32_t value = 0;
    // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{at[i]} << (8 * i);
    return value;
}

const Rect& BankOf(int pane)
{
    return editor.bankRects[static_cast<std::size_t>(PaneBank(pane))];
}

}  // namespace

std::uint32_t BankCopyByteCount(const std::uint8_t* block)
{
    return LoadLe(block, 4);
}

int BankCopyWidth(const std::uint8_t* block)
{
    return static_cast<int>(LoadLe(block + 4, 2));
}

int BankCopyHeight(const std::uint8_t* block)
{
    return static_cast<int>(LoadLe(block + 6, 2));
}

// Every value but 0 means the target pane, so callers must reject an index of -1 first.
int PaneBank(int pane)
{
    return pane == 0 ? editor.bank : editor.copyTargetBank;
}

Rect SnappedPaneFrame(int pressX, int pressY, int x, int y)
{
    Rect frame{SnapToSelectionCorner(pressX), SnapToSelectionCorner(pressY), SnapToSelectionCorner(x),
               SnapToSelectionCorner(y)};
    if (frame.right == frame.left) frame.right += kPaneTile;
    if (frame.bottom == frame.top) frame.bottom += kPaneTile;
    return frame;
}

// A drag from 20 to 60 snaps to 16 and 64, which is three tiles.
Rect CopySelection(int pressX, int pressY, int x, int y)
{
    const int cornerX1 = SnapToSelectionCorner(pressX);
    const int cornerX2 = SnapToSelectionCorner(x);
    const int cornerY1 = SnapToSelectionCorner(pressY);
    const int cornerY2 = SnapToSelectionCorner(y);
    const int x1 = std::min(cornerX1, cornerX2);
    int x2 = std::max(cornerX1, cornerX2);
    const int y1 = std::min(cornerY1, cornerY2);
    int y2 = std::max(cornerY1, cornerY2);
    // A click without a drag selects one tile.
    if (x2 == x1) x2 = x1 + kPaneTile;
    if (y2 == y1) y2 = y1 + kPaneTile;
    // Clamping comes after the widening to one tile: a click at 253 snaps to 256..272 and is cut
    // to 256..256, which is empty.
    return {std::max(x1, 0), std::max(y1, 0), std::min(x2, kPaneSize), std::min(y2, kPaneSize)};
}

Rect PaneToCanvas(int pane, const Rect& selection)
{
    const Rect& bank = BankOf(pane);
    // Snapped corners are multiples of 16, so the halving loses nothing: 48 becomes 24.
    return {bank.left + selection.left / 2, bank.top + selection.top / 2, bank.left + selection.right / 2,
            bank.top + selection.bottom / 2};
}

void CopyRectToBlock(int left, int top, int right, int bottom)
{
    BankCopyBlock.reset();
    const int w = right - left;
    const int h = bottom - top;
    // A selection clamped to nothing copies nothing; the block stays empty.
    if (w <= 0 || h <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    GlobalBlock block = AllocateZeroedBlock(bytes + kBankCopySpareBytes);
    if (!block) return;
    StoreLe(block.get(), static_cast<std::uint32_t>(bytes), 4);
    StoreLe(block.get() + 4, static_cast<std::uint32_t>(w), 2);
    StoreLe(block.get() + 6, static_cast<std::uint32_t>(h), 2);
    std::uint8_t* rows = block.get() + kBankCopyHeaderBytes;
    for (int i = 0; i < h; ++i)
        std::memcpy(rows + static_cast<std::size_t>(i) * static_cast<std::size_t>(w),
                    &CanvasPixel(editor.canvas, left, top + i), static_cast<std::size_t>(w));
    // The block is handed over only once its header and rows are complete.
    BankCopyBlock = std::move(block);
}

void PasteBlock(int left, int top, int right, int bottom)
{
    const std::uint8_t* block = BankCopyBlock.get();
    if (!block) return;
    const int w = right - left;
    const int h = bottom - top;
    if (w <= 0 || h <= 0) return;
    const int bw = BankCopyWidth(block);
    const int rows = std::min(h, BankCopyHeight(block));
    const auto columns = static_cast<std::size_t>(std::min(w, bw));
    const std::uint8_t* source = block + kBankCopyHeaderBytes;
    // The source advances by the block's full width even when fewer columns fit: a block 24 wide
    // pasted into 16 columns copies 16 bytes and skips 8 per row.
    for (int i = 0; i < rows; ++i)
        std::memcpy(&CanvasPixel(editor.canvas, left, top + i),
                    source + static_cast<std::size_t>(bw) * static_cast<std::size_t>(i), columns);
}

void PasteAtPanePoint(int pane, int px, int py)
{
    const Rect& bank = BankOf(pane);
    // The destination reaches from the paste point to the bank's bottom right
    // corner, so a paste never crosses the bank's right or bottom edge.
    const int x = std::min(bank.left + std::max(px, 0) / 2, bank.right);
    const int y = std::min(bank.top + std::max(py, 0) / 2, bank.bottom);
    // A point at or beyond the far edge was limited to that edge, giving an empty area that
    // PasteBlock ignores.
    PasteBlock(x, y, bank.right, bank.bottom);
}
