#!/usr/bin/env bash
# The bank copy window as a user uses it: COPY, a right drag over colour
# tiles in the source pane, the target bank chosen, left clicks and a left
# drag in the target pane, the source bank set to the target, EDIT, and the
# main window shows the copied tiles on that bank.
# Usage: bank_copy_e2e.sh PROGRAM SAMPLE_DIR
source "$(dirname "$0")/e2e_lib.sh"
e2e_start "$1" "$2"

# Pixels of a client rectangle of the last shot within a little of a colour
# given as RRGGBB (text is smoothed at its edges).
count_colour() {
  local x="$1" y="$2" w="$3" h="$4" colour="$5"
  convert "$E2E_WORK/shot.png" -crop "${w}x${h}+$((E2E_X + x))+$((E2E_Y + y))" +repage -depth 8 txt:- |
    awk -v r=$((16#${colour:0:2})) -v g=$((16#${colour:2:2})) -v b=$((16#${colour:4:2})) '
      function near(a, c) { return a - c < 48 && c - a < 48 }
      NR > 1 { gsub(/[()]/, "", $2); split($2, p, ",")
               if (near(p[1] + 0, r) && near(p[2] + 0, g) && near(p[3] + 0, b)) n++ }
      END { print n + 0 }'
}

# The panes' rows of the last shot as text, one line a pixel, read once.
dump_panes() {
  convert "$E2E_WORK/shot.png" -crop "560x256+$E2E_X+$((E2E_Y + 136))" +repage -depth 8 txt:- >"$E2E_WORK/panes.txt"
}

# The colour at client (x, y) of the dumped panes, as RRGGBB.
pane_pixel() {
  grep -m 1 "^$1,$(($2 - 136)):" "$E2E_WORK/panes.txt" | sed 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/' | tr a-f A-F
}

# Whether client (x, y) of the dumped panes shows RRGGBB; counts the misses.
misses=0
sample() {
  local got
  got="$(pane_pixel "$1" "$2")"
  if [ "$got" != "$3" ]; then
    echo "  pixel ($1, $2) is $got, expected $3"
    misses=$((misses + 1))
  fi
}

# The copied tiles in a pane whose left edge is at client x `origin_x`, once
# a new screenshot shows all of them (or the time-out has passed).
copies_shown() {
  e2e_shot && dump_panes && [ "$(check_copies "" "$1" | grep -c '^ok:')" -eq 3 ]
}
expect_copies() {
  e2e_until copies_shown "$2" || true
  check_copies "$1" "$2"
}
check_copies() {
  local where="$1" origin_x="$2" check p px py tile
  misses=0
  for p in $points; do
    px=${p%,*}
    py=${p#*,}
    sample $((origin_x + 96 + px)) $((136 + 96 + py)) "${want[$p]}"
  done
  e2e_expect_equal "$misses" 0 "$where: the left click at (100, 100) pasted the 3x2 tiles"
  misses=0
  for p in $points; do
    px=${p%,*}
    py=${p#*,}
    sample $((origin_x + 192 + px)) $((136 + 16 + py)) "${want[$p]}"
  done
  e2e_expect_equal "$misses" 0 "$where: the left click at (200, 20) pasted the 3x2 tiles"
  misses=0
  for tile in 0 112 240; do
    for check in 5,5 10,11 5,21 10,27; do
      px=${check%,*}
      py=${check#*,}
      sample $((origin_x + tile + px)) $((136 + 208 + py)) "${want[$check]}"
    done
  done
  e2e_expect_equal "$misses" 0 "$where: the left drag pasted along its path to the bank's edge"
}
main_x=$E2E_X
main_y=$E2E_Y
e2e_click 140 406  # COPY
e2e_to_form
eval "$(xdotool getwindowgeometry --shell "$E2E_FORM")"
e2e_expect_equal "$X,$Y ${WIDTH}x$HEIGHT" "$main_x,$main_y 640x480" "the bank copy window stands where the main window was"
e2e_expect_equal "$(xdotool getwindowname "$E2E_FORM")" "Pixoria for Windows   フリーソフト" "its caption has no version"

# Panes at (8, 136) and (304, 136); a pane pixel (px, py) is bank pixel (px/2, py/2).
src() { echo $((8 + $1)) $((136 + $2)); }
dst() { echo $((304 + $1)) $((136 + $2)); }

e2e_expect_pixel 280 300 C0C0C0 "the window is silver"
e2e_expect_pixel 600 440 C0C0C0 "silver down to the bottom right"
dump_panes
red="$(count_colour 555 3 85 12 FF0000)"
e2e_expect_equal "$([ "$red" -gt 10 ] && echo red)" red "the warning at the top right is red ($red pixels)"
white="$(count_colour 128 400 30 12 FFFFFF)"
e2e_expect_equal "$([ "$white" -gt 10 ] && echo white)" white "COPY is written in white ($white pixels)"

# Bank 0's colour ramps start at tile row 4 (pane y 64). Sample points inside
# the 3x2 tiles that the drag below selects, clear of the grid lines.
points=""
for j in 0 1; do
  for i in 0 1 2; do
    points="$points $((16 * i + 5)),$((16 * j + 5)) $((16 * i + 10)),$((16 * j + 11))"
  done
done
declare -A want
for p in $points; do
  px=${p%,*}
  py=${p#*,}
  want[$p]="$(pane_pixel $(src "$px" $((64 + py))))"
done
e2e_expect_equal "$([ "${want[5,5]}" != 000000 ] && [ "${want[5,5]}" != "${want[42,27]}" ] && echo colours)" colours \
  "the tiles to copy have colours of their own"

# A right drag from pane (2, 66) to (44, 92) selects pane (0, 64)..(48, 96):
# bank tiles (0, 32)..(24, 48).
e2e_press $(src 2 66) 3
e2e_move $(src 20 80)
e2e_move $(src 44 92)
e2e_expect_pixel $(src 47 80) FF0000 "the right drag shows the snapped frame in red"
e2e_release $(src 44 92) 3

# Target bank 1 (the label "BANK1" of the right column), then two left clicks:
# at pane (100, 100), tile (96, 96), and at pane (200, 20), tile (192, 16).
e2e_click 310 $((3 + 16 + 6))
e2e_click $(dst 100 100)
e2e_click $(dst 200 20)
# A left drag along pane row 220 (tile row 208) pastes at every tile it
# passes; each paste covers the last one's right part, so every tile of the
# row ends with the block's first column, up to the bank's right edge.
e2e_press $(dst 10 220)
for x in 26 42 58 74 90 106 122 138 154 170 186 202 218 234 250; do
  e2e_move $(dst "$x" 220)
done
e2e_release $(dst 250 220)
expect_copies "bank copy window" 304

# Bank 1 as the source bank too: the left pane shows the copies, and the main
# window comes back on bank 1.
e2e_click 230 $((4 + 16 + 6))
expect_copies "source pane on bank 1" 8

e2e_click 100 406  # EDIT
e2e_to_main
e2e_expect_equal "$(e2e_windows 'Pixoria for Windows' | wc -l)" 1 "EDIT shows the main window again and hides the bank copy window"
bank1_green() { e2e_shot && [ "$(count_colour 224 $((3 + 16)) 37 12 008000)" -gt 10 ]; }
e2e_expect "the main window's BANK1 is green" bank1_green
expect_copies "main window overview" 8

e2e_finish
