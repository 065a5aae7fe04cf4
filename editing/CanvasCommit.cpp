/*
 * Moves rectangles of the current bank into canvas coordinates, and gives the tools one shared way
 * to test the region and to write a pixel.
 */
#include "editing/CanvasCommit.h"

#include "editing/UndoLog.h"
#include "work/BankRows.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"

ClipWindow ViewClipWindow()
{
    const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
    const Rect& view = editor.view;
    return {bank.left + view.left, bank.top + view.top, view.width(), view.height()};
}

Rect CurrentBankCellsInCanvas(const Rect& cells)
{
    const Rect& bank = editor.bankRects[static_cast<std::size_t>(editor.bank)];
    return {bank.left + cells.left, bank.top + cells.top, bank.left + cells.right, bank.top + cells.bottom};
}

std::uint8_t DrawingValue()
{
    return static_cast<std::uint8_t>(ValueInBankRow(editor.bank, editor.paletteBase + editor.colorIndex));
}

void CommitPixel(std::uint8_t* target, int x, int y, std::uint8_t value)
{
    // LogPixel gets only the position, so the old value must still be on the canvas when it runs.
    LogPixel(x, y);
    CanvasPixel(target, x, y) = value;
}

bool RegionHasPixels()
{
    const Rect& r = editor.region;
    // The right and bottom edges are exclusive, so a region may end exactly at kBankSide.
    return editor.canvas && r.width() > 0 && r.height() > 0 && r.left >= 0 && r.top >= 0 && r.right <= kBankSide &&
           r.bottom <= kBankSide;
}
