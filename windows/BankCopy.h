#pragma once
// The bank copy window's block and the routines that copy tile-aligned
// rectangles into it and paste it back into a bank. No Qt: the window calls
// these with pane coordinates and repaints.
//
// The block is one zero-filled memory block, little-endian, no padding:
//   offset 0  u32  byte count of the pixel rows (width x height)
//   offset 4  u16  width in pixels
//   offset 6  u16  height in pixels
//   offset 8       the rows from top to bottom, `width` palette indices each
// followed by 200 spare bytes. It is separate from the COPY tool's grab: the
// two never see each other's pixels.

#include "platform/Rect.h"
#include "work/GlobalBlock.h"

#include <cstdint>

constexpr int kBankCopyHeaderBytes = 8;
constexpr int kBankCopySpareBytes = 200;
// One tile (8x8 bank pixels) is 16x16 pane pixels.
constexpr int kPaneTile = 16;

// Null while there is nothing to paste. Lives for the whole process.
extern GlobalBlock BankCopyBlock;

// The header fields of a block.
std::uint32_t BankCopyByteCount(const std::uint8_t* block);
int BankCopyWidth(const std::uint8_t* block);
int BankCopyHeight(const std::uint8_t* block);

// The tile under pane coordinate `p`: p rounded down to a multiple of 16.
// Rounding is toward minus infinity, also for negative p (pointer left of or
// above the pane during a drag).
constexpr int SnapToPastePoint(int p)
{
    return p & ~(kPaneTile - 1);
}

// The tile edge nearest at or before `p`, except that the last 4 pane pixels
// of a tile (2 bank pixels) go to the next edge: p + 4 rounded down.
constexpr int SnapToSelectionCorner(int p)
{
    return (p + 4) & ~(kPaneTile - 1);
}

// The red frame shown during a right or middle drag from the press (pressX,
// pressY) to (x, y), in pane coordinates: the snapped corners, at least one
// tile wide and high. Not ordered: DrawPaneFrame normalises it.
Rect SnappedPaneFrame(int pressX, int pressY, int x, int y);

// The pane rectangle that a right release copies: snapped corners, ordered,
// one tile for a click without a drag, clamped to the pane (0..256). It may
// come out empty (a click in the last 4 pixels of the right or bottom edge).
Rect CopySelection(int pressX, int pressY, int x, int y);

// Replaces the block with the canvas rectangle (right and bottom exclusive).
// An empty rectangle, or a block that cannot be allocated, leaves the block
// empty (null): the old block is always let go first.
void CopyRectToBlock(int left, int top, int right, int bottom);

// Copies the block into the canvas area (left, top, right, bottom), from its
// top-left corner, cut off at the area's right and bottom edges. Nothing
// without a block or with an empty area.
void PasteBlock(int left, int top, int right, int bottom);

// Pastes the block with its top-left corner at paste point (px, py) of pane
// `pane` (0 the source pane showing `bank`, 1 the target pane showing
// `copyTargetBank`). A point left of or above the pane pastes at the bank's
// edge; the paste never reaches past the bank's right or bottom edge.
void PasteAtPanePoint(int pane, int px, int py);

// The canvas rectangle of pane rectangle `selection` (pane coordinates,
// inside 0..256) of pane `pane`'s bank.
Rect PaneToCanvas(int pane, const Rect& selection);

// The bank that pane `pane` shows.
int PaneBank(int pane);
