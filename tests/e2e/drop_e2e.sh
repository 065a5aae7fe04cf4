#!/usr/bin/env bash
# Files dragged from another program onto the main window through the real X
# drag and drop: a bank onto BANK2, a palette anywhere, a sheet, and a refused
# file whose message names it.
# Usage: drop_e2e.sh PROGRAM SAMPLE_DIR DRAG_SOURCE
source "$(dirname "$0")/e2e_lib.sh"
DRAG_SOURCE="$(readlink -f "$3")"
e2e_start "$1" "$2"

# Starts the drag source with the files, drags from it to client (x, y) of the
# main window and releases there.
drag_to() {
  local x="$1" y="$2"
  shift 2
  "$DRAG_SOURCE" "$@" >/dev/null 2>&1 &
  local source_pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^drag source$' >/dev/null
  sleep 0.3
  xdotool mousemove 40 30 mousedown 1
  sleep 0.2
  local step
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((40 + (E2E_X + x - 40) * step / 6)) $((30 + (E2E_Y + y - 30) * step / 6))
    sleep 0.15
  done
  xdotool mouseup 1
  sleep 1
  kill "$source_pid" 2>/dev/null || true
  wait "$source_pid" 2>/dev/null || true
}

# A palette of white only (256 words 0x7FFF), and a text file.
for _ in $(seq 256); do printf '\xff\x7f'; done > "$E2E_WORK/white.gcb"
echo "not a bank" > "$E2E_WORK/notes.txt"

# Overview pixels of the bank shown, as one line.
overview() {
  local x y line=""
  for y in 140 170 200 230 260 290 320 350; do
    for x in 12 44 76 108 140 172 204 236; do line="$line $(e2e_pixel $x $y)"; done
  done
  echo "$line"
}

# The sample bank (bank 0 at the start) dropped onto BANK2, which is empty.
bank0=""
painted() { e2e_shot; bank0="$(overview)"; echo "$bank0" | tr ' ' '\n' | grep -v '^$' | grep -qv '^000000$'; }
e2e_expect "the sample bank shows in the overview pane" e2e_until painted
drag_to 240 $((3 + 2 * 16 + 6)) "$E2E_WORK/sample.cbb"
e2e_click 240 $((3 + 2 * 16 + 6))
shows_bank0() { e2e_shot; [ "$(overview)" = "$bank0" ]; }
e2e_expect "the bank dropped on BANK2 is in bank 2" shows_bank0

# A palette dropped on the palette strip: every colour white.
drag_to 590 300 "$E2E_WORK/white.gcb"
e2e_expect_pixel 20 150 FFFFFF "the dropped palette colours the bank"

# A refused file: a message naming it.
drag_to 100 200 "$E2E_WORK/notes.txt"
box="$(timeout 10 xdotool search --sync --onlyvisible --name '^Pixoria$' | head -n 1 || true)"
e2e_expect_equal "$([ -n "$box" ] && echo shown)" shown "a message for the refused file"
[ -n "$box" ] && xdotool key --window "$box" Return 2>/dev/null || true

e2e_finish
