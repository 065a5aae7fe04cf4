#!/usr/bin/env bash
# Work kept safe as a user meets it: a stroke and a FLIP over it stepped back
# and forward one at a time with Ctrl+Z and Ctrl+Y, the recovery copy written
# a few seconds later, the program killed with SIGKILL, and the next start
# restoring the work on Yes and setting a copy aside on No.
# Usage: recovery_e2e.sh PROGRAM SAMPLE_DIR
source "$(dirname "$0")/e2e_lib.sh"
e2e_start "$1" "$2"
STATE="$E2E_WORK/state/pixoria"

cell_x() { echo $((304 + 8 * $1 + 4)); }
cell_y() { echo $((136 + 8 * $1 + 4)); }

# Waits up to 20 s until a file matching the pattern exists; prints its name.
wait_for_file() {
  local pattern="$1" tries=0 found
  while [ $tries -lt 200 ]; do
    found="$(compgen -G "$pattern" | head -n 1 || true)"
    if [ -n "$found" ]; then echo "$found"; return 0; fi
    sleep 0.1
    tries=$((tries + 1))
  done
  return 1
}

# Waits until this session's copy holds the work as it is now: a copy written
# after the marker file that no newer write replaces for 3 s (a write asked
# for before the last change may still land after the marker; the one with
# the last change follows it within 2.5 s). Prints its name.
wait_for_settled_copy() {
  local marker="$1" deadline=$((SECONDS + 30)) found seen="" stable_since=$SECONDS
  while [ $SECONDS -lt $deadline ]; do
    found="$(find "$STATE" -maxdepth 1 -name 'session-*.recovery' -newer "$marker" -printf '%p %i %T@\n' 2>/dev/null | head -n 1 || true)"
    if [ -n "$found" ] && [ "$found" = "$seen" ] && [ $((SECONDS - stable_since)) -ge 4 ]; then
      echo "${found%% *}"
      return 0
    fi
    [ "$found" = "$seen" ] || { seen="$found"; stable_since=$SECONDS; }
    sleep 0.2
  done
  return 1
}

# Answers the question box of the program's start with a key, and any box
# that follows it (where the refused copy is kept); true when one was found.
answer_question() {
  local key="$1" tries=0 box answered=0
  while [ $tries -lt 40 ]; do
    box="$(xdotool search --onlyvisible --name '^Pixoria$' 2>/dev/null | head -n 1 || true)"
    if [ -n "$box" ]; then
      # The box may close on the key's press, before its release reaches it.
      xdotool key --window "$box" "$key" 2>/dev/null || true
      answered=1
      sleep 0.5
    fi
    if [ "$answered" = 1 ] && ! xdotool search --onlyvisible --name '^Pixoria$' >/dev/null 2>&1; then return 0; fi
    sleep 0.5
    tries=$((tries + 1))
  done
  return 1
}

# Bank 1 is empty (black); a white DOT stroke there over cells 2..6 of row 2.
e2e_click 230 $((3 + 16 + 6))
e2e_click 592 $((136 + 16 * 15 + 8))
e2e_press "$(cell_x 2)" "$(cell_y 2)"
e2e_move "$(cell_x 6)" "$(cell_y 2)"
e2e_release "$(cell_x 6)" "$(cell_y 2)"
e2e_expect_pixel "$(cell_x 3)" "$(cell_y 2)" FFFFFF "the stroke is drawn"
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" 000000 "right of the stroke is black"

# FLIP (the tool at 424,416) of the region from cell (2, 2) to (10, 4), left
# and right (the panel's first button), then END: the stroke moves to the
# region's right end, cells 5..9.
e2e_click 435 422
e2e_press "$(cell_x 2)" "$(cell_y 2)"
e2e_move "$(cell_x 6)" "$(cell_y 3)"
e2e_release "$(cell_x 10)" "$(cell_y 4)"
e2e_click $((312 + 16 + 32)) $((400 + 16 + 12))
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" FFFFFF "FLIP moved the stroke right"
e2e_expect_pixel "$(cell_x 3)" "$(cell_y 2)" 000000 "and away from the left"
e2e_click $((312 + 176 + 16)) $((400 + 16 + 12))

# Stepped back over the FLIP, then the stroke, and forward again.
xdotool key ctrl+z
e2e_expect_pixel "$(cell_x 3)" "$(cell_y 2)" FFFFFF "Ctrl+Z took the FLIP back"
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" 000000 "the stroke is where it was drawn"
xdotool key ctrl+z
e2e_expect_pixel "$(cell_x 3)" "$(cell_y 2)" 000000 "a second Ctrl+Z took the stroke back"
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" 000000 "nothing is left of it"
xdotool key ctrl+y
e2e_expect_pixel "$(cell_x 3)" "$(cell_y 2)" FFFFFF "Ctrl+Y brought the stroke again"
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" 000000 "without the FLIP"
# The copy follows each action within half a second: the marker goes first.
touch "$E2E_WORK/last-change"
xdotool key ctrl+y
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" FFFFFF "a second Ctrl+Y brought the FLIP again"
e2e_expect_pixel "$(cell_x 3)" "$(cell_y 2)" 000000 "the flipped stroke is what the work holds"

copy="$(wait_for_settled_copy "$E2E_WORK/last-change")" || { echo "FAILED: no recovery copy of the last change written"; exit 1; }
echo "ok: recovery copy written"
cp "$copy" "$E2E_WORK/left.bin"
kill -9 "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null || true

# The next start asks; Yes (Alt+Y) restores the stroke in bank 1.
e2e_launch
e2e_expect_equal "$(answer_question alt+y && echo asked)" asked "the next start asks about the left work"
sleep 1
e2e_click 230 $((3 + 16 + 6))
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" FFFFFF "the flipped stroke is restored"
e2e_expect_pixel "$(cell_x 3)" "$(cell_y 2)" 000000 "as it was flipped"
# This session's own copy, under a name other than the left one's, which goes.
own_copy() { [ ! -e "$copy" ] && compgen -G "$STATE/session-*.recovery" >/dev/null; }
e2e_expect "the left copy gave way to this session's own" own_copy
own="$(compgen -G "$STATE/session-*.recovery" | head -n 1 || true)"
e2e_expect_equal "$(cmp -s "$own" "$E2E_WORK/left.bin" && echo same)" same "the restored work is byte for byte the left one"

# Killed again; this time No keeps the copy under a dated name.
kill -9 "$E2E_APP_PID"
wait "$E2E_APP_PID" 2>/dev/null || true
e2e_launch
e2e_expect_equal "$(answer_question Return && echo asked)" asked "asked again after the second kill"
refused="$(wait_for_file "$STATE/refused-*.recovery")" || true
e2e_expect_equal "$(cmp -s "$refused" "$E2E_WORK/left.bin" && echo same)" same "a refused copy is kept as it was"
e2e_click 230 $((3 + 16 + 6))
e2e_shot
e2e_expect_pixel "$(cell_x 8)" "$(cell_y 2)" 000000 "refused: bank 1 is as the start left it"

e2e_finish
