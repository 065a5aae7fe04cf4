#!/usr/bin/env bash
# The load and save windows as a user meets them, with the real pointer and
# the real file dialogs: LOAD of a CBB+GCB pair into BANK1, SAVE of that bank
# and the palette under a new name, and the bitmap export.
# Usage: files_e2e.sh PROGRAM SAMPLE_DIR
source "$(dirname "$0")/e2e_lib.sh"
e2e_start "$1" "$2"

data="$E2E_WORK/data"
out="$E2E_WORK/out"
mkdir -p "$data" "$out"
# The pair: the sample tiles, and a palette with colour 0 pure red and all
# others white (words 0x001F, then 0x7FFF).
cp "$E2E_WORK/sample.cbb" "$data/pair.CBB"
{ printf '\x1f\x00'; for _ in $(seq 255); do printf '\xff\x7f'; done; } > "$data/pair.GCB"

# The id of the visible window whose whole name is $1.
window_named() { e2e_windows "^$1\$" | head -n 1; }
# Whether the window with the id $1 has the keyboard focus (or a window of its own does).
has_focus() {
  local focus
  focus="$(xdotool getwindowfocus 2>/dev/null)" || return 1
  [ "$focus" = "$1" ] || [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]
}
# Waits until a window whose whole name is $1 shows with the keyboard focus,
# and not the window $2 if given (a box of the same name that went); sets
# $shown to its id.
shown=""
wait_window() {
  local name="$1" old="${2:-}"
  new_window() { shown="$(e2e_windows "^$name\$" | grep -vx "${old:-none}" | head -n 1)"; [ -n "$shown" ] && has_focus "$shown"; }
  e2e_until new_window && return 0
  echo "FAILED: no window named '$name' with the focus"
  E2E_FAILURES=$((E2E_FAILURES + 1))
  return 1
}
# Waits until no window whose whole name is $1 shows.
gone() { [ -z "$(e2e_windows "^$1\$")" ]; }
wait_gone() { e2e_until gone "$1" || { echo "FAILED: the window '$1' stays"; E2E_FAILURES=$((E2E_FAILURES + 1)); }; }
# Types a file name into the file dialog in front and accepts it.
answer_file_dialog() {
  wait_window "$1" || return 0
  xdotool type --delay 10 "$2"
  xdotool key Return
  wait_gone "$1"
}
# Counts the message boxes (captioned with the application title) that show.
message_count() { xdotool search --onlyvisible --name '^Pixoria$' 2>/dev/null | wc -l; }
# The preview of the load and save windows: ScrollBox1 at 8,40 with a
# one-pixel frame; bank pixel (x, y) of the 512x256 area.
preview_x() { echo $((8 + 1 + $1)); }
preview_y() { echo $((40 + 1 + $1)); }

# LOAD: the load window takes the main window's place.
e2e_click 12 421
e2e_to_form
e2e_click 559 356  # BANK1 in BankSelect
e2e_click 580 124                     # ＬＯＡＤ!!!
answer_file_dialog 開く "$data/pair"  # no extension: pair.CBB and pair.GCB are read
e2e_expect_pixel "$(preview_x $((128 + 3)))" "$(preview_y 0)" FFFFFF "BANK1 of the preview shows the loaded tiles in white"
e2e_expect_pixel "$(preview_x 300)" "$(preview_y 200)" FF0000 "colour 0 is red from the loaded palette"
e2e_expect_equal "$(message_count)" 0 "LOAD of the pair shows no message"
cp "$E2E_WORK/shot.png" "$E2E_WORK/load.png"

# A missing file: each of the two files has its own message.
e2e_click 580 124
answer_file_dialog 開く "$data/missing"
wait_window Pixoria
e2e_expect_equal "$(message_count)" 1 "a missing CBB shows its message"
xdotool key Return
wait_window Pixoria "$shown"
e2e_expect_equal "$(message_count)" 1 "then the missing GCB shows its own"
xdotool key Return
wait_gone Pixoria

e2e_click 165 20  # 閉じる
e2e_to_main
e2e_expect_pixel 592 144 FF0000 "back in the main window, strip cell 0 is red"

# SAVE of BANK1 and the palette as hero.CBB and hero.GCB.
e2e_click 52 421
e2e_to_form
e2e_click 559 356
e2e_click 580 124
answer_file_dialog 名前を付けて保存 "$out/hero.txt"
saved() { [ "$(stat -c %s "$out/hero.CBB" "$out/hero.GCB" 2>/dev/null | tr '\n' ' ')" = "16384 512 " ]; }
e2e_expect "SAVE wrote hero.CBB and hero.GCB in full" saved
e2e_expect_equal "$(ls "$out" | tr '\n' ' ')" "hero.CBB hero.GCB " "SAVE wrote hero.CBB and hero.GCB alone"
e2e_expect_equal "$(message_count)" 0 "SAVE shows no message"
cmp -s "$out/hero.CBB" "$data/pair.CBB" && echo "ok: hero.CBB holds the loaded bank" ||
  { echo "FAILED: hero.CBB differs from the loaded bank"; E2E_FAILURES=$((E2E_FAILURES + 1)); }
cmp -s "$out/hero.GCB" "$data/pair.GCB" && echo "ok: hero.GCB holds the loaded palette" ||
  { echo "FAILED: hero.GCB differs from the loaded palette"; E2E_FAILURES=$((E2E_FAILURES + 1)); }

# BMP: the notice first, then the picture dialog, then the completion message.
e2e_click 550 88  # BMP in FileType
e2e_click 580 124
wait_window Pixoria
e2e_shot
cp "$E2E_WORK/shot.png" "$E2E_WORK/notice.png"
xdotool key Return
answer_file_dialog 名前を付けて保存 "$out/all"
wait_window Pixoria
e2e_expect_equal "$(message_count)" 1 "the export ends with its completion message"
e2e_shot
cp "$E2E_WORK/shot.png" "$E2E_WORK/done.png"
xdotool key Return
wait_gone Pixoria
if [ -f "$out/all.BMP" ]; then
  e2e_expect_equal "$(identify -format '%m %w %h' "$out/all.BMP")" "BMP3 512 256" "the export is a 512x256 Windows bitmap"
  e2e_expect_equal "$(od -An -tu2 -j28 -N2 "$out/all.BMP" | tr -d ' ')" 24 "of 24 bits per pixel"
  e2e_expect_equal "$(convert "$out/all.BMP" -format '%[hex:p{131,0}]' info: | cut -c1-6)" FFFFFF "bitmap pixel (131, 0) is white"
  e2e_expect_equal "$(convert "$out/all.BMP" -format '%[hex:p{300,200}]' info: | cut -c1-6)" FF0000 "bitmap pixel (300, 200) is red"
else
  echo "FAILED: no all.BMP"; E2E_FAILURES=$((E2E_FAILURES + 1))
fi

e2e_click 165 20  # 閉じる
e2e_to_main
e2e_expect_pixel 592 144 FF0000 "the main window is back after SAVE"

[ -n "${E2E_KEEP_SHOTS:-}" ] && cp "$E2E_WORK"/load.png "$E2E_WORK"/notice.png "$E2E_WORK"/done.png "$E2E_KEEP_SHOTS"/
e2e_finish
