#!/usr/bin/env bash
# The main window as a user sees it: caption, sample palette and tiles, and
# the bank and zoom labels. Usage: main_window_e2e.sh PROGRAM SAMPLE_DIR
source "$(dirname "$0")/e2e_lib.sh"
e2e_start "$1" "$2"

title="$(xdotool getwindowname "$E2E_WINDOW")"
e2e_expect_equal "$title" "Pixoria for Windows   フリーソフト   Version 0.14  [ Mar 31 2000 ]" "caption"

# The sample palette's first block is a grey ramp from black to white.
e2e_expect_pixel 592 144 000000 "strip cell 0 is black"
e2e_expect_pixel 592 $((136 + 16 * 15 + 8)) FFFFFF "strip cell 15 is white"
e2e_expect_pixel 592 $((136 + 16 * 5 + 8)) 525252 "strip cell 5 is grey 0x52 (0x55 saved in five bits)"
# The sample tiles: the glyph "0" at bank (1..5, 0..6); its top bar is white ink.
e2e_expect_pixel $((8 + 2 * 3 + 1)) $((136 + 1)) FFFFFF "overview pane shows the sample tiles"
e2e_expect_pixel $((304 + 8 * 3 + 4)) $((136 + 4)) FFFFFF "zoom pane shows bank pixel (3, 0) as an 8x8 cell"
# "BANK0" is green, the others black; "x4" has a white background.
e2e_expect_pixel $((448 + 18)) $((120 + 1)) FFFFFF "x4 label is white"
e2e_expect_pixel $((384 + 18)) $((120 + 1)) C0C0C0 "x1 label is silver"

# Bank 1 is empty: both panes turn black away from the grid.
e2e_click 230 $((3 + 16 + 6))
e2e_expect_pixel $((8 + 2 * 3 + 1)) $((136 + 1)) 000000 "BANK1 shows an empty bank"
e2e_click 230 $((3 + 6))
e2e_expect_pixel $((8 + 2 * 3 + 1)) $((136 + 1)) FFFFFF "BANK0 shows the sample again"

# The zoom pane's grid toggle: the dotted line at pane x 64 goes, the overview keeps its grid.
e2e_expect_pixel $((304 + 64)) $((136 + 198)) FFFFFF "zoom grid line at pane (64, 198)"
e2e_click $((302 + 8)) $((123 + 6))
e2e_expect_pixel $((304 + 64)) $((136 + 198)) 000000 "zoom grid off"
e2e_expect_pixel $((8 + 64)) $((136 + 52)) FFFFFF "overview grid stays"
e2e_click $((302 + 8)) $((123 + 6))

# x1: the zoom pane shows the whole bank like the overview pane.
e2e_click $((384 + 8)) $((120 + 6))
e2e_expect_pixel $((384 + 18)) $((120 + 1)) FFFFFF "x1 label is white"
e2e_expect_equal "$(e2e_pixel $((304 + 100)) $((136 + 150)))" "$(e2e_pixel $((8 + 100)) $((136 + 150)))" "x1 zoom pane equals the overview"

# Block "1" shows the second sixteen colours in the strip.
e2e_click $((617 + 2)) $((140 + 16 + 5))
e2e_expect_pixel $((617 + 2)) $((140 + 16 + 1)) FFFFFF "block label 1 is white"
strip_left_block_0() { e2e_shot && [ "$(e2e_pixel 592 $((136 + 16 * 15 + 8)))" != FFFFFF ]; }
e2e_expect "strip shows block 1 (cell 15 no longer white)" strip_left_block_0

e2e_finish
