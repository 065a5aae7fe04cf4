#!/usr/bin/env bash
# Runs GoogleTest cases on a real X server (Xvfb) rather than Qt's offscreen
# platform: Qt's file dialogs take a different path there, the one users meet.
# Usage: x11_gtest.sh TEST_PROGRAM GTEST_FILTER
set -euo pipefail
# Qt reads file names as UTF-8; a locale of the caller's, or none, plays no part.
export LC_ALL=C.UTF-8
unset LANGUAGE
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
exec 9>"$work/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
tries=0
while [ ! -s "$work/display" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
"$1" --gtest_filter="$2"
