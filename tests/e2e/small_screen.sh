#!/usr/bin/env bash
# On a screen too small for the clock's place (800 x 600), the clock is moved
# just far enough to lie wholly on the screen, so it can be seen and
# double-clicked; on a screen where it fits it keeps 0,650 (window_place).
source "$(dirname "$0")/lib.sh"

start_x 800x600
start_plandrel
wait_window "$PID"

read -r x y w h < <(xwininfo -id "$WIN" | awk -F: '
  /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
  /^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print x, y, w, h }')
note "window at $x,$y, client ${w}x$h on 800x600"
((x == 0 && y + h == 600)) || fail "window at $x,$y (${w}x$h), not moved to 0,$((600 - h))"
