#pragma once
// Extended mode: PAINT, ROTATE, ELASTIC and PALETTE, struck out as the window
// is described, act. This holds the switch and what their panels do; their
// zoom pane gestures are rows of the tool table (Pointer.cpp).

#include "editing/RegionTransforms.h"

#include <QString>

// Turns extended mode on or off: the four labels lose or take their strike-out,
// and with it off, a tool of the four goes back to DOT with its panel hidden.
void SetExtendedMode(bool on);

// The region is no longer framed in the zoom pane (a new view, another tool),
// which is repainted when it was.
void UnmarkRegion();

// The ROTATE and PALETTE panels as the region and the palette stand now:
// quarter turns only for a square region, the colours of A and B.
void ShowToolPanelsAnew();

// ROTATE's buttons: the region turns in place.
void TurnRegion(Turn turn);

// A press on the palette strip at `y` while the PALETTE panel is up picks
// colour A or B in turn (true); otherwise nothing (false).
bool PickPaletteChoice(int y);

// PALETTE's buttons. Replace: every pixel of A in the current bank becomes B,
// through the drawing log. Swap: palette entries A and B change places and
// the pixels of every bank follow, so that the banks look the same; refused,
// with a message naming the bank, where a bank taken from a file's range
// would get a value its layout cannot hold.
void ReplaceChosenColour();
void SwapChosenColours();

// The current bank's palette row: its read-out (shown in extended mode), the
// panes and the palette strip.
void ShowBankRow();
// Steps the current bank's palette row by `delta` within 0 to 15 (extended
// mode only).
void StepBankRow(int delta);

// Why swapping A and B is refused ("" when it is not): the first bank from a
// file's range that holds one of them while its layout cannot hold the other.
QString WhySwapRefused(int a, int b);
