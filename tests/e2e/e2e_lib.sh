# End-to-end helpers: the real program under Xvfb, the real pointer through
# xdotool, and the screen read back with ImageMagick.
#
# Usage from a test script:  source e2e_lib.sh; e2e_start PROGRAM SAMPLE_DIR

set -euo pipefail

E2E_WORK=""
E2E_XVFB_PID=""
E2E_APP_PID=""
E2E_WM_PID=""
E2E_FAILURES=0
# Client origin of the main window on the screen.
E2E_X=0
E2E_Y=0

e2e_cleanup() {
  [ -n "$E2E_APP_PID" ] && kill "$E2E_APP_PID" 2>/dev/null || true
  [ -n "$E2E_WM_PID" ] && kill "$E2E_WM_PID" 2>/dev/null || true
  [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null || true
  [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
  return 0
}
trap e2e_cleanup EXIT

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
  local tries=0
  while [ ! -s "$E2E_WORK/display" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
  export DISPLAY=":$(cat "$E2E_WORK/display")"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  if [ -n "${E2E_WM:-}" ]; then
    "$E2E_WM" >/dev/null 2>&1 &
    E2E_WM_PID=$!
    sleep 1
  fi
  # Recovery copies of the program stay in the test's own folder.
  export XDG_STATE_HOME="$E2E_WORK/state"
  E2E_PROGRAM="$program"
  e2e_launch
}

# Starts the program (again) in the test's folder and finds its main window.
e2e_launch() {
  (cd "$E2E_WORK" && exec "$E2E_PROGRAM" >/dev/null 2>&1) &
  E2E_APP_PID=$!
  local window
  window="$(timeout 20 xdotool search --sync --onlyvisible --name 'Pixoria for Windows' | head -n 1)"
  sleep 0.5  # a window manager moves the window into its frame
  read -r E2E_X E2E_Y < <(e2e_client_origin "$window")
  E2E_WINDOW=$window
  sleep 1
}

# Pointer actions at client coordinates of the main window.
e2e_move() { xdotool mousemove $((E2E_X + $1)) $((E2E_Y + $2)); sleep 0.05; }
e2e_click() { e2e_move "$1" "$2"; xdotool click "${3:-1}"; sleep 0.5; }
e2e_press() { e2e_move "$1" "$2"; xdotool mousedown "${3:-1}"; sleep 0.1; }
e2e_release() { e2e_move "$1" "$2"; xdotool mouseup "${3:-1}"; sleep 0.5; }

# Takes a screenshot of the whole screen into $E2E_WORK/shot.png.
e2e_shot() { import -window root "$E2E_WORK/shot.png"; }

# The colour at client (x, y) of the last screenshot, as RRGGBB.
e2e_pixel() {
  convert "$E2E_WORK/shot.png" -format "%[hex:p{$((E2E_X + $1)),$((E2E_Y + $2))}]" info: | cut -c1-6 | tr a-f A-F
}

e2e_expect_pixel() {
  local x="$1" y="$2" want="$3" what="$4" got
  got="$(e2e_pixel "$x" "$y")"
  if [ "$got" = "$want" ]; then
    echo "ok: $what"
  else
    echo "FAILED: $what: pixel ($x, $y) is $got, expected $want"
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
