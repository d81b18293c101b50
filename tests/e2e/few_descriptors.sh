#!/usr/bin/env bash
# With too few file descriptors the clock cannot run: it says so in one line
# on the standard error and ends at once with a non-zero status, rather than
# aborting or waiting in a box that no signal ends. With a modest limit it
# runs as ever.
source "$(dirname "$0")/lib.sh"

start_x
faked_clock "2026-12-16 10:04:57"
make_marker "$E2E_WORK/limited.sh"
def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/limited.sh" >SetKolvo.def

# limited N: starts a copy whose descriptors are limited to N; PID, LOG.
limited() {
  LOG=$E2E_WORK/limited.$1.log
  env "${FAKE_ENV[@]}" prlimit --nofile="$1:$1" "$E2E_PLANDREL" </dev/null >"$LOG" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
}

for n in 7 10 12; do
  limited "$n"
  wait_exit "$PID" 20
  ((RC != 0 && RC < 128)) || fail "with $n descriptors: exit status $RC: $(cat "$LOG")"
  [[ $(wc -l <"$LOG") -eq 1 && $(cat "$LOG") == "plandrel: ファイル記述子が少なすぎるため動けません"* ]] ||
    fail "with $n descriptors it said: $(cat "$LOG")"
done
[[ $(launch_count) -eq 0 ]] || fail "a refused copy started a program"

limited 64
wait_window "$PID"
poll_until 15 launched limited.sh || fail "with 64 descriptors nothing started by 10:05:12"
kill -TERM "$PID"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "with 64 descriptors: exit status $RC: $(cat "$LOG")"
