#!/usr/bin/env bash
# The clock window: caption, place, fixed client size; a missing definition
# file is created empty before the window shows.
source "$(dirname "$0")/lib.sh"

start_x
start_plandrel
wait_window "$PID"

[[ $(xdotool getwindowname "$WIN") == 時計 ]] || fail "caption is '$(xdotool getwindowname "$WIN")'"

# Plain Xvfb runs no window manager, so nothing frames the window: its outer
# top-left corner is the client's.
info=$(xwininfo -id "$WIN")
field() { awk -F: -v key="$1" '$1 ~ key { gsub(/ /, "", $2); print $2 }' <<<"$info"; }
x=$(field 'Absolute upper-left X')
y=$(field 'Absolute upper-left Y')
w=$(field '^ *Width')
h=$(field '^ *Height')
note "window at $x,$y, client ${w}x$h"
[[ $x == 0 && $y == 650 ]] || fail "window at $x,$y, not 0,650"
[[ $w == 190 && $h == 62 ]] || fail "client ${w}x$h, not 190x62"

# xdotool reads the place the same way (the window's origin on the root).
geometry=$(xdotool getwindowgeometry "$WIN")
grep -q 'Position: 0,650 ' <<<"$geometry" || fail "xdotool: $geometry"
grep -q 'Geometry: 190x62$' <<<"$geometry" || fail "xdotool: $geometry"

# Fixed size: the size hints forbid any other size, which is also what takes
# the maximize button away under a window manager.
hints=$(xprop -id "$WIN" WM_NORMAL_HINTS)
grep -q 'program specified minimum size: 190 by 62' <<<"$hints" || fail "no fixed minimum: $hints"
grep -q 'program specified maximum size: 190 by 62' <<<"$hints" || fail "no fixed maximum: $hints"

[[ -f SetKolvo.def ]] || fail "SetKolvo.def was not created"
[[ $(stat -c %s SetKolvo.def) -eq 0 ]] || fail "SetKolvo.def is not empty"
