#pragma once
// The fill of the PAINT tool: the 4-connected area of one value takes
// another, within a rectangle (the current bank). No Qt.

#include "platform/Rect.h"

#include <cstddef>
#include <cstdint>

// Fills the 4-connected area of the value at (x, y) inside `bounds` with
// `value`, on pixels laid out `stride` bytes a row from `pixels` (coordinates
// as `bounds` has them). `before(x, y)`, when given, is called for each pixel
// just before it changes (the drawing log records it there). The number of
// pixels changed: 0 when (x, y) lies outside `bounds` or holds `value`.
int FloodFill(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& bounds, int x, int y, std::uint8_t value,
              void (*before)(int x, int y) = nullptr);
