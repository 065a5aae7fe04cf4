#!/usr/bin/env bash
# The windows inside a window manager's frame (twm): the bank copy window's
# outer size, frame and title included, is 640x480, and the main window keeps
# its 632x453 client area, also after a visit to the bank copy window.
# Usage: window_frame_e2e.sh PROGRAM SAMPLE_DIR
E2E_WM=twm
source "$(dirname "$0")/e2e_lib.sh"
e2e_start "$1" "$2"

client_size() { xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

main_window=$E2E_WINDOW
e2e_expect_equal "$(client_size "$main_window")" 632x453 "the main window's client area is 632x453"
main_outer="$(e2e_outer_size "$main_window")"
e2e_expect_equal "$([ "$main_outer" != 632x453 ] && echo framed)" framed "the window manager frames it ($main_outer)"

e2e_click 140 406  # COPY
sleep 1
copy_window="$(xdotool search --onlyvisible --name 'Pixoria for Windows' | head -n 1)"
e2e_expect_equal "$([ "$copy_window" != "$main_window" ] && echo other)" other "COPY shows the bank copy window"
e2e_expect_equal "$(e2e_outer_size "$copy_window")" 640x480 "the bank copy window's frame measures 640x480"
echo "its client area: $(client_size "$copy_window")"

# EDIT, at the copy window's client position 96,400, goes back.
read -r E2E_X E2E_Y < <(e2e_client_origin "$copy_window")
e2e_click 100 405
sleep 1
e2e_expect_equal "$(client_size "$main_window")" 632x453 "back in the main window, its client area is 632x453"

# A second visit finds the frame known from the first.
read -r E2E_X E2E_Y < <(e2e_client_origin "$main_window")
e2e_click 140 406
sleep 1
e2e_expect_equal "$(e2e_outer_size "$copy_window")" 640x480 "on a second visit the frame measures 640x480 again"
e2e_finish
