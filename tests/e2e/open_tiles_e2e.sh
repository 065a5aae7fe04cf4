#!/usr/bin/env bash
# A game image's tiles in the editor as a user takes them: the program opens
# a range from the command line, the user closes the open-tiles window,
# draws in the bank with the real pointer and writes back with
# Ctrl+Shift+S; cmp then shows only the drawn tile's bytes changed.
# Usage: open_tiles_e2e.sh PROGRAM SAMPLE_DIR
source "$(dirname "$0")/e2e_lib.sh"

game_folder="$(mktemp -d)"
e2e_remove_at_exit "$game_folder"
game="$game_folder/game.bin"
# Random bytes, but tile 0 of the range (0x410-0x41F) empty, so that the
# stroke drawn there shows whatever colour the samples give value 3.
{ head -c $((0x410)) /dev/urandom; head -c 16 /dev/zero; head -c 70000 /dev/urandom; } >"$game"
cp "$game" "$game_folder/before.bin"
E2E_ARGS=(--layout NES --offset 0x410 --bank 1 "$game")
e2e_start "$1" "$2"

tiles_window() { e2e_windows '^タイルを開く$' | head -n 1; }
e2e_expect "the open-tiles window shows over the main window" test -n "$(tiles_window)"
xdotool windowfocus --sync "$(tiles_window)" key Escape
e2e_until test -z "$(tiles_window)" || { echo "FAILED: Escape did not close the open-tiles window"; exit 1; }
e2e_to_main

# Zoom pane cell (vx, vy) at x4: client (304 + 8 vx + 4, 136 + 8 vy + 4).
cell_x() { echo $((304 + 8 * $1 + 4)); }
cell_y() { echo $((136 + 8 * $1 + 4)); }
# Colour 3 of block 0 (which two bits hold), then a DOT stroke in tile 0 of bank 1.
e2e_click 592 $((136 + 16 * 3 + 8))
e2e_shot
before_stroke="$(e2e_pixel "$(cell_x 4)" "$(cell_y 2)")"
e2e_press "$(cell_x 2)" "$(cell_y 2)"
e2e_move "$(cell_x 6)" "$(cell_y 2)"
e2e_release "$(cell_x 6)" "$(cell_y 2)"
stroke_shows() { e2e_shot && [ "$(e2e_pixel "$(cell_x 4)" "$(cell_y 2)")" != "$before_stroke" ]; }
e2e_expect "the stroke shows in the zoom pane" stroke_shows
xdotool windowfocus --sync "$E2E_WINDOW" key ctrl+shift+s
changed_bytes() { { cmp -l "$game_folder/before.bin" "$game" || true; } | awk '{ print $1 - 1 }'; }
e2e_expect "write-back changed the game image" test -n "$(changed_bytes)"
outside="$(changed_bytes | awk '$1 < 1040 || $1 >= 1056' | wc -l)"
e2e_expect_equal "$outside" 0 "only the bytes of tile 0 (0x410-0x41F) changed"
# Row 2 of the tile holds the stroke: plane bytes 0x412 and 0x41A, columns 2-6 set.
e2e_expect_equal "$(od -An -tx1 -j $((0x412)) -N1 "$game" | tr -d ' ')" \
  "$(printf '%02x' $(( ($(od -An -tu1 -j $((0x412)) -N1 "$game_folder/before.bin") & ~0x3E & 0xFF) | 0x3E )))" \
  "plane 0 of row 2 holds the stroke"
e2e_finish
