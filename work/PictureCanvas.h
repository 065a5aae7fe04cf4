#pragma once
// The 1024x1024 canvas of palette indices that holds all eight banks, and the
// 257-entry colour table (256 palette colours plus the blink override).

#include "formats/BankSheet.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kCanvasSide = 1024;
constexpr std::size_t kCanvasBytes = std::size_t{kCanvasSide} * kCanvasSide;
using formats::kBankSide;
constexpr int kBankAreaWidth = formats::kSheetWidth;
constexpr int kBankAreaHeight = formats::kSheetHeight;

// Colours 0x00BBGGRR; entry 256 is the blink override (-1 none).
constexpr int kBlinkOverrideEntry = 256;
extern std::array<std::uint32_t, 257> ColorTable;

// Allocates the zero-filled canvas into editor.canvas; false when that failed.
bool AllocatePictureCanvas();
void ReleasePictureCanvas();

// Entry i: red if bit 0 of i, green if bit 1, blue if bit 2.
void WriteDefaultPalette();

inline std::uint8_t& CanvasPixel(std::uint8_t* canvas, int x, int y)
{
    return canvas[static_cast<std::size_t>(y) * kCanvasSide + static_cast<std::size_t>(x)];
}
