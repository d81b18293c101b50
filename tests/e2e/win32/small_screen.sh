#!/usr/bin/env bash
# On a screen too small for the clock's place (800 x 600), the clock is moved
# just far enough to lie wholly on the screen, so it can be seen and
# double-clicked; where it fits it keeps 0, 650 (clock.sh).
source "$(dirname "$0")/lib.sh"

start_x 800x600
start_wineserver
start_plandrel
wait_window 時計
read -r x y width height <<<"$(window_frame "$WIN")"
note "clock window at $x,$y, $width x $height on 800 x 600"
((x == 0 && y + height == 600)) || fail "clock window at $x,$y ($width x $height), not at 0,$((600 - height))"
sleep 1
screenshot small-screen
