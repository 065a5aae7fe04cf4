#pragma once
// ROTATE's turns and ELASTIC's stretch on a rectangle of palette values, and
// PALETTE's exchange of two values. No Qt: pixels laid out `stride` bytes a
// row from `pixels`, coordinates as the rectangles have them.

#include "platform/Rect.h"

#include <cstddef>
#include <cstdint>

enum class Turn { QuarterLeft, QuarterRight, Half };

// Turns the pixels of `rect` in place: a quarter turn counter-clockwise or
// clockwise, or a half turn. Quarter turns keep the rectangle only when it is
// square: for any other, and for an empty rectangle, nothing changes and the
// answer is false.
bool TurnPixels(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, Turn turn);

// Stretches or shrinks the pixels of `source` into `target`, nearest
// neighbour: target pixel i of a row takes source pixel
// floor((i + 1/2) * source width / target width), and the same down the rows,
// so every pixel keeps a value the source holds. Only the part of `target`
// inside `bounds` is written; the scale stays that of the whole target. The
// rectangles may overlap: the source is read as it was before. `before(x, y)`,
// when given, is called for each pixel just before it changes. The number of
// pixels changed.
int StretchPixels(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& source, const Rect& target,
                  const Rect& bounds, void (*before)(int x, int y) = nullptr);

// Within `rect`, every pixel of value `from` becomes `to` (logging each with
// `before` first). The number of pixels changed.
int ReplaceValue(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, std::uint8_t from, std::uint8_t to,
                 void (*before)(int x, int y) = nullptr);

// Within `rect`, pixels of value `a` become `b` and those of `b` become `a`.
void ExchangeValues(std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, std::uint8_t a, std::uint8_t b);

// Whether `rect` holds a pixel of `value`.
bool HoldsValue(const std::uint8_t* pixels, std::ptrdiff_t stride, const Rect& rect, std::uint8_t value);
