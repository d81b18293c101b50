#!/usr/bin/env bash
# The clock 時計 comes up at its designed place, the top-left corner of the
# window at 0, 650 with a client area of 190 x 62; a second copy ends at once
# with exit code 0 and shows nothing; `taskkill` ends the program through its
# normal close, with exit code 0.
source "$(dirname "$0")/lib.sh"

start_x
start_wineserver
start_plandrel
clock_pid=$PID
wait_window 時計
clock=$WIN
expect_clock_at 0 650 190 62
# The first tick draws the time a tenth of a second after the window shows.
sleep 1
screenshot clock

start_plandrel
wait_exit "$PID" 60
[[ $RC -eq 0 ]] || fail "the second copy ended with $RC"
[[ $(windows_named 時計) == "$clock" ]] || fail "clock windows after the second copy: $(windows_named 時計)"
alive "$clock_pid" || fail "the second copy ended the first"

"$E2E_WINE" taskkill /im plandrel.exe >/dev/null
wait_exit "$clock_pid" 30
[[ $RC -eq 0 ]] || fail "taskkill: exit code $RC"
