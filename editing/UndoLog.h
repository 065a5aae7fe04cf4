#pragma once
// One level of undo for drawing. Every pixel a drawing primitive commits is
// recorded here, with its canvas position and old value, just before it is
// written; UNDO writes the old values back, newest first. `editor.undoCount`
// holds the number of valid records.

#include <array>
#include <cstdint>

constexpr int kUndoLogCapacity = 100000;

struct UndoRecord {
    std::uint16_t x;         // canvas column
    std::uint16_t y;         // canvas row
    std::uint8_t oldValue;   // what the pixel held before the change
};

extern std::array<UndoRecord, kUndoLogCapacity> UndoLog;

// Records canvas pixel (x, y) with the value it holds now. A full log records
// nothing more and says nothing: the drawing goes on regardless.
void LogPixel(int x, int y);

// Writes the recorded old values back into the canvas, newest first, so each
// pixel ends with its value from before its first record; empties the log.
void RestoreLoggedPixels();
