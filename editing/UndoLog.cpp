/*
 * Uses a fixed array as a stack whose top is editor.undoCount, so code elsewhere discards the log
 * by setting that count to 0.
 */
#include "editing/UndoLog.h"

#include "work/EditorState.h"
#include "work/PictureCanvas.h"

std::array<UndoRecord, kUndoLogCapacity> UndoLog{};

void LogPixel(int x, int y)
{
    if (editor.undoCount >= kUndoLogCapacity) return;
    UndoLog[static_cast<std::size_t>(editor.undoCount)] = {static_cast<std::uint16_t>(x),
                                                           static_cast<std::uint16_t>(y),
                                                           CanvasPixel(editor.canvas, x, y)};
    ++editor.undoCount;
}

void RestoreLoggedPixels()
{
    while (editor.undoCount > 0) {
        --editor.undoCount;
        const UndoRecord& r = UndoLog[static_cast<std::size_t>(editor.undoCount)];
        // A pixel logged as 3 and later as 7 gets 7 back first, then 3.
        CanvasPixel(editor.canvas, r.x, r.y) = r.oldValue;
    }
    editor.undoCount = 0;
}
