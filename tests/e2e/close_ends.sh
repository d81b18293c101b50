#!/usr/bin/env bash
# Closing the clock window, as a window manager's close button asks, ends the
# program with exit code 0.
source "$(dirname "$0")/lib.sh"

start_x
start_plandrel
wait_window "$PID"
close_window "$WIN"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC after closing the clock"
