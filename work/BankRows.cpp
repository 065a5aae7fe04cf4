/*
 * Works out from the live canvas how a bank's values map to palette entries and back, scanning the
 * bank's pixels afresh on each call, so a single edit can change the answer.
 */
#include "work/BankRows.h"

#include "formats/TileLayouts.h"
#include "work/EditorState.h"
#include "work/PictureCanvas.h"
#include "work/TileSources.h"
#include "work/WorkMap.h"

#include <algorithm>

namespace {

// The largest value of the bank's pixels.
int HighestValue(int bank)
{
    const Rect& r = editor.bankRects[static_cast<std::size_t>(bank)];
    int highest = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint8_t* row = &CanvasPixel(editor.canvas, r.left, y);
        highest = std::max<int>(highest, *std::max_element(row, row + r.width()));
    }
    return highest;
}

}  // namespace

ShownRow ShownBankRow(int bank)
{
    if (!editor.extended || !editor.canvas || bank < 0 || bank >= formats::kBankCount) return {};
    const int row = bankPaletteRows[static_cast<std::size_t>(bank)];
    if (row == 0) return {};
    const auto& source = tileSources.banks[static_cast<std::size_t>(bank)];
    const int colours = source && formats::LayoutInfo(source->layout).bits <= 2 ? 4 : 16;
    // One pixel of value 4 in a bank from a 2-bit layout is enough to take the whole bank off its
    // row.
    if (HighestValue(bank) >= colours) return {};
    return {colours, colours * row};
}

int ValueInBankRow(int bank, int entry)
{
    const ShownRow shown = ShownBankRow(bank);
    // With 4 colours and row 3 the base is 12: entry 14 gives 2, while entry 20 stays 20.
    return shown.colours && entry >= shown.base && entry < shown.base + shown.colours ? entry - shown.base : entry;
}
