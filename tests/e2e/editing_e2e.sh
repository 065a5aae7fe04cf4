#!/usr/bin/env bash
# Drawing as a user does: a DOT stroke, UNDO, a colour picked with the right
# button, and a BOX. Usage: editing_e2e.sh PROGRAM SAMPLE_DIR
source "$(dirname "$0")/e2e_lib.sh"
e2e_start "$1" "$2"

# Zoom pane cell (vx, vy) at x4: client (304 + 8 vx + 4, 136 + 8 vy + 4).
cell_x() { echo $((304 + 8 * $1 + 4)); }
cell_y() { echo $((136 + 8 * $1 + 4)); }

# Bank 1 is empty (black); draw there with colour 15 of block 0 (white).
e2e_click 230 $((3 + 16 + 6))
e2e_click 592 $((136 + 16 * 15 + 8))
e2e_press "$(cell_x 2)" "$(cell_y 2)"
e2e_move "$(cell_x 6)" "$(cell_y 2)"
e2e_release "$(cell_x 6)" "$(cell_y 2)"
e2e_expect_pixel "$(cell_x 4)" "$(cell_y 2)" FFFFFF "DOT stroke drew a white line"
e2e_expect_pixel "$(cell_x 4)" "$(cell_y 3)" 000000 "nothing below the stroke"
e2e_expect_pixel $((8 + 2 * 4)) $((136 + 2 * 2)) FFFFFF "the overview pane shows the stroke"

e2e_click 278 406  # UNDO
e2e_expect_pixel "$(cell_x 4)" "$(cell_y 2)" 000000 "UNDO took the stroke back"

# BOX from cell (10, 10) to (13, 12) fills columns 10..12 and rows 10..11.
e2e_click 331 $((432 + 6))
e2e_press "$(cell_x 10)" "$(cell_y 10)"
e2e_move "$(cell_x 12)" "$(cell_y 11)"
e2e_move "$(cell_x 13)" "$(cell_y 12)"
e2e_release "$(cell_x 13)" "$(cell_y 12)"
e2e_expect_pixel "$(cell_x 12)" "$(cell_y 11)" FFFFFF "BOX filled its last cell"
e2e_expect_pixel "$(cell_x 13)" "$(cell_y 11)" 000000 "BOX left out the pointer's column"

# A right click on a black pixel picks colour 0; a DOT with it blackens a box cell.
e2e_click "$(cell_x 20)" "$(cell_y 20)" 3
e2e_click 331 $((400 + 6))  # DOT
e2e_press "$(cell_x 11)" "$(cell_y 10)"
e2e_release "$(cell_x 11)" "$(cell_y 10)"
e2e_expect_pixel "$(cell_x 11)" "$(cell_y 10)" 000000 "the picked colour (black) draws"
e2e_expect_pixel "$(cell_x 12)" "$(cell_y 10)" FFFFFF "its neighbour keeps the box colour"

e2e_finish
