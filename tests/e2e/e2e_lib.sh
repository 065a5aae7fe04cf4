# End-to-end helpers: the real program under Xvfb, the real pointer through
# xdotool, and the screen read back with ImageMagick. Checks wait for the
# state they look for (a window, a pixel, a file) for up to E2E_TIMEOUT
# seconds instead of sleeping a fixed time.
#
# Usage from a test script:  source e2e_lib.sh; e2e_start PROGRAM SAMPLE_DIR

set -euo pipefail

# A UTF-8 locale of its own, whatever the caller's (none at all in a bare
# container): xdotool matches the windows' Japanese names only under one, and
# the tools' messages stay in English. C.UTF-8 comes with libc.
export LC_ALL=C.UTF-8
unset LANGUAGE

# The tools the tests drive the program with. Without them the test is
# skipped (status 77) with the reason, but fails under CI=true, where every
# tool is installed.
for e2e_tool in Xvfb xdotool import convert identify xwininfo; do
  if ! command -v "$e2e_tool" >/dev/null 2>&1; then
    echo "$e2e_tool is missing (packages xvfb, xdotool, imagemagick, x11-utils)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done

E2E_TIMEOUT="${E2E_TIMEOUT:-30}"
# The program's arguments: none unless the test script set them.
declare -p E2E_ARGS >/dev/null 2>&1 || E2E_ARGS=()
E2E_WORK=""
E2E_XVFB_PID=""
E2E_APP_PID=""
E2E_WM_PID=""
E2E_FAILURES=0
# Client origin of the main window on the screen.
E2E_X=0
E2E_Y=0

# Folders a script made for itself, removed with everything else at the end.
E2E_FOLDERS=()

# Ends what the script started and removes what it made, however it ends
# (the EXIT trap runs on a signal too). A script adds its own folders with
# e2e_remove_at_exit rather than setting a trap of its own, which would
# replace this one and leave the program and Xvfb running.
e2e_cleanup() {
  [ -n "$E2E_APP_PID" ] && kill "$E2E_APP_PID" 2>/dev/null || true
  [ -n "$E2E_WM_PID" ] && kill "$E2E_WM_PID" 2>/dev/null || true
  [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
  [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
  local folder
  for folder in "${E2E_FOLDERS[@]}"; do rm -rf "$folder"; done
  return 0
}
trap e2e_cleanup EXIT

e2e_remove_at_exit() {
  E2E_FOLDERS+=("$@")
}

# The screen position of a window's client area, as "X Y". xwininfo reads it
# from the server, also for a window inside a window manager's frame.
e2e_client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}

# The outer size of a framed window, frame and border included, as "WxH":
# the size of the window manager's frame that holds the client window.
e2e_outer_size() {
  local frame
  frame="$(xwininfo -tree -id "$1" | awk '/Parent window id/ { print $4 }')"
  xwininfo -id "$frame" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } /Border width:/ { b = $3 }
                                END { print w + 2 * b "x" h + 2 * b }'
}

# Starts Xvfb on a free display and the program in a folder with the samples;
# with E2E_WM set (twm), that window manager frames the windows.
e2e_start() {
  local program samples
  program="$(readlink -f "$1")"
  samples="$(readlink -f "$2")"
  E2E_WORK="$(mktemp -d)"
  cp "$samples"/sample.gcb "$samples"/sample.cbb "$samples"/sample.bmp "$samples"/back.bmp "$E2E_WORK"/
  exec 9>"$E2E_WORK/display"
  Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  E2E_XVFB_PID=$!
  e2e_until test -s "$E2E_WORK/display" || { echo "FAILED: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(cat "$E2E_WORK/display")"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  if [ -n "${E2E_WM:-}" ]; then
    "$E2E_WM" >/dev/null 2>&1 &
    E2E_WM_PID=$!
    sleep 1
  fi
  # Settings of our own: the user's (a language, the file dialog's last
  # folder) play no part; recovery copies stay in the test's folder too.
  export XDG_CONFIG_HOME="$E2E_WORK/config"
  export XDG_STATE_HOME="$E2E_WORK/state"
  mkdir -p "$XDG_CONFIG_HOME"
  E2E_PROGRAM="$program"
  e2e_launch
}

# Starts the program (again) in the test's folder, with the arguments of the
# array E2E_ARGS if set, and aims the pointer at its main window.
e2e_launch() {
  (cd "$E2E_WORK" && exec "$E2E_PROGRAM" "${E2E_ARGS[@]}" >/dev/null 2>&1) &
  E2E_APP_PID=$!
  local window
  window="$(timeout "$E2E_TIMEOUT" xdotool search --sync --onlyvisible --name 'Version' | head -n 1 || true)"
  [ -n "$window" ] || { echo "FAILED: the main window did not show"; exit 1; }
  # A window manager moves the window into its frame.
  [ -z "${E2E_WM:-}" ] || sleep 0.5
  read -r E2E_X E2E_Y < <(e2e_client_origin "$window")
  E2E_WINDOW=$window
}

# Runs a command until it succeeds, for up to E2E_TIMEOUT seconds; returns
# its last status.
e2e_until() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || { "$@"; return; }
    sleep 0.05
  done
}

# The visible windows whose name matches the regular expression $1.
e2e_windows() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# The main window shows and none of the others (whose name ends without the version).
e2e_main_only() { [ -n "$(e2e_windows 'Version')" ] && [ -z "$(e2e_windows 'フリーソフト$')" ]; }
# Another window (load, save, bank copy) shows in place of the main window.
e2e_form_only() { [ -z "$(e2e_windows 'Version')" ] && [ "$(e2e_windows 'フリーソフト$' | wc -l)" -eq 1 ]; }

# Waits until the main window has handed over to another window and makes
# that window's client origin the one pointer actions use.
e2e_to_form() {
  e2e_until e2e_form_only || { echo "FAILED: no window took the main window's place"; exit 1; }
  E2E_FORM="$(e2e_windows 'フリーソフト$')"
  read -r E2E_X E2E_Y < <(e2e_client_origin "$E2E_FORM")
}

# Waits until the main window alone shows again and aims the pointer at it.
e2e_to_main() {
  e2e_until e2e_main_only || { echo "FAILED: the main window did not come back"; exit 1; }
  E2E_WINDOW="$(e2e_windows 'Version' | head -n 1)"
  read -r E2E_X E2E_Y < <(e2e_client_origin "$E2E_WINDOW")
}

# Pointer actions at client coordinates of the window in front. A press
# comes at least 0.45 s after the last release, so that two clicks on one
# place stay two clicks and do not make a double click.
E2E_LAST_UP=0
e2e_now_ms() { echo $(($(date +%s%N) / 1000000)); }
e2e_space_press() {
  local wait=$((E2E_LAST_UP + 450 - $(e2e_now_ms)))
  [ "$wait" -le 0 ] || sleep "0.$(printf '%03d' "$wait")"
}
e2e_move() { xdotool mousemove $((E2E_X + $1)) $((E2E_Y + $2)); }
e2e_click() { e2e_move "$1" "$2"; e2e_space_press; xdotool click "${3:-1}"; E2E_LAST_UP=$(e2e_now_ms); }
e2e_press() { e2e_move "$1" "$2"; e2e_space_press; xdotool mousedown "${3:-1}"; }
e2e_release() { e2e_move "$1" "$2"; xdotool mouseup "${3:-1}"; E2E_LAST_UP=$(e2e_now_ms); }

# Takes a screenshot of the whole screen into $E2E_WORK/shot.png.
e2e_shot() { import -window root "$E2E_WORK/shot.png"; }

# The colour at client (x, y) of the last screenshot, as RRGGBB.
e2e_pixel() {
  convert "$E2E_WORK/shot.png" -format "%[hex:p{$((E2E_X + $1)),$((E2E_Y + $2))}]" info: | cut -c1-6 | tr a-f A-F
}

# Whether client (x, y) shows RRGGBB on a new screenshot.
e2e_shows() { e2e_shot && [ "$(e2e_pixel "$1" "$2")" = "$3" ]; }

# Waits until client (x, y) shows RRGGBB; the screenshot stays for more looks.
e2e_expect_pixel() {
  local x="$1" y="$2" want="$3" what="$4" got
  if e2e_until e2e_shows "$x" "$y" "$want"; then
    echo "ok: $what"
  else
    got="$(e2e_pixel "$x" "$y")"
    echo "FAILED: $what: pixel ($x, $y) is $got, expected $want"
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

# Waits until a command succeeds and counts a failure when it never does.
e2e_expect() {
  local what="$1"
  shift
  if e2e_until "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what"
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

e2e_expect_equal() {
  local got="$1" want="$2" what="$3"
  if [ "$got" = "$want" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what: got '$got', expected '$want'"
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

e2e_finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    [ -n "${E2E_KEEP_SHOT:-}" ] && cp "$E2E_WORK/shot.png" "$E2E_KEEP_SHOT"
    echo "$E2E_FAILURES check(s) failed"
    exit 1
  fi
}
