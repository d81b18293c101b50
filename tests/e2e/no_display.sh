#!/usr/bin/env bash
# With no display at all the program still runs (on Qt's offscreen platform)
# and still starts programs at their minute.
source "$(dirname "$0")/lib.sh"

unset DISPLAY WAYLAND_DISPLAY
faked_clock "2026-12-16 10:04:57"
make_marker "$E2E_WORK/headless.sh"
def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/headless.sh" >SetKolvo.def

start_plandrel "${FAKE_ENV[@]}"
poll_until 15 launched headless.sh || fail "nothing started by 10:05:12 without a display"
alive "$PID" || fail "the scheduler ended"
