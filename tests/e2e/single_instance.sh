#!/usr/bin/env bash
# One copy per user: a second start ends at once with exit code 0 and makes
# nothing; so does a start while any other process holds the guard; once the
# running copy has ended, a start runs normally.
source "$(dirname "$0")/lib.sh"

start_x
faked_clock "2026-12-16 10:04:57"
all_clock_windows() { xdotool search --all --onlyvisible --name '^時計$' 2>/dev/null | wc -l; }

mkdir first second
make_marker "$E2E_WORK/second.sh"
# Were a refused copy to run at all, its first tick would start this at once:
# the line is for the minute it starts in.
def_line 26/12/16 26/12/16 10:04 every "$E2E_WORK/second.sh" >second/SetKolvo.def

cd first
start_plandrel "${FAKE_ENV[@]}"
first=$PID
wait_window "$first"
first_window=$WIN

cd ../second
start_plandrel "${FAKE_ENV[@]}"
wait_exit "$PID" 10
[[ $RC -eq 0 ]] || fail "second copy ended with exit code $RC"
alive "$first" || fail "the running copy ended too"
[[ $(all_clock_windows) -eq 1 ]] || fail "$(all_clock_windows) clock windows while two copies were started"
[[ $(clock_windows "$first") == "$first_window" ]] || fail "the running copy's window changed"
poll_until 10 no_started_process_left || fail "started programs still running"
[[ $(launch_count) -eq 0 ]] || fail "the refused copy started a program"

note "the first copy ends; the next start runs"
close_window "$first_window"
wait_exit "$first" 15
[[ $RC -eq 0 ]] || fail "first copy ended with exit code $RC"
start_plandrel "${FAKE_ENV[@]}"
third=$PID
wait_window "$third"
poll_until 15 test -s "$E2E_WORK/launches" || fail "the copy started after the first ended does not schedule"
close_window "$WIN"
wait_exit "$third" 15

note "another process holds the guard"
lock=$XDG_RUNTIME_DIR/MutexName
bash -c 'exec 8>"$1" && flock -x 8 && exec sleep 300' holder "$lock" &
E2E_HELPERS+=("$!")
poll_until 10 eval '! flock -n "$lock" true' || fail "the holder did not take the lock"
start_plandrel "${FAKE_ENV[@]}"
wait_exit "$PID" 10
[[ $RC -eq 0 ]] || fail "a start while the guard is held ended with exit code $RC"
[[ $(all_clock_windows) -eq 0 ]] || fail "a clock window appeared while the guard was held"
