#!/usr/bin/env bash
# The main window as a user sees it: caption, sample palette and tiles, and
# the bank and zoom labels. Usage: main_window_e2e.sh PROGRAM SAMPLE_DIR
source "$(dirname "$0")/e2e_lib.sh"
e2e_start "$1" "$2"

title="$(xdotool getwindowname "$E2E_WINDOW")"
e2e_expect_equal "$title" "Pixoria for Windows   フリーソフト   Version 0.14  [ Mar 31 2000 ]" "caption"

e2e_shot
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
e2e_shot
e2e_expect_pixel $((8 + 2 * 3 + 1)) $((136 + 1)) 000000 "BANK1 shows an empty bank"
e2e_click 230 $((3 + 6))
e2e_shot
e2e_expect_pixel $((8 + 2 * 3 + 1)) $((136 + 1)) FFFFFF "BANK0 shows the sample again"

e2e_finish
