#pragma once
// The COPY tool's grab block, held in `editor.grabBuffer`: width (16 bits),
// height (16 bits), then width x height palette indices row by row, in one
// zero-filled block of width x height + 200 bytes.

#include <cstdint>

constexpr int kGrabSpareBytes = 200;
constexpr int kGrabHeaderBytes = 4;

int GrabWidth(const std::uint8_t* block);
int GrabHeight(const std::uint8_t* block);

// Grabs `editor.region` of the current bank into a new block. An empty region
// keeps the previous grab, and so does a block that cannot be allocated: the
// new block is allocated before the old one is let go. True when grabbed.
bool GrabRegion();

// Copies the grab into `target` with its top-left corner at canvas (left,
// top), cut off at columns >= right and rows >= bottom and at the edges of the
// view. Every pixel is copied, whatever its value, and committed (logged,
// then written); nothing is painted on the window. Nothing without a grab or
// a target.
void StampBlock(int left, int top, int right, int bottom, std::uint8_t* target);
