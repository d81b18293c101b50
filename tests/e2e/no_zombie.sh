#!/usr/bin/env bash
# The scheduler never waits for what it starts, yet no started program stays
# behind as a zombie once it has ended.
source "$(dirname "$0")/lib.sh"

start_x
faked_clock "2026-12-16 10:04:57"
for n in 1 2 3; do
  make_marker "$E2E_WORK/quick$n.sh"
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/quick$n.sh" >>SetKolvo.def
done
start_plandrel "${FAKE_ENV[@]}"
scheduler=$PID
wait_window "$scheduler"
poll_until 15 eval '(($(launch_count) == 3))' || fail "only $(launch_count) of 3 starts"

gone() { [[ ! -e /proc/$1 ]]; }
for pid in $(sed -n 's/.* pid=\([0-9]*\) .*/\1/p' launches); do
  if ! poll_until 10 gone "$pid"; then
    fail "started pid $pid remains: $(ps -o pid=,ppid=,stat=,args= -p "$pid")"
  fi
done
zombies=$(ps --ppid "$scheduler" -o pid=,stat= | awk '$2 ~ /^Z/' || true)
[[ -z $zombies ]] || fail "zombie children of the scheduler: $zombies"
alive "$scheduler" || fail "the scheduler ended"
