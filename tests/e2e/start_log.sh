#!/usr/bin/env bash
# Every start and every failure to start is one line on the standard error
# of the running clock: the time, the line of the entry, the program as the
# system got it, and the new process's id or the system's reason.
source "$(dirname "$0")/lib.sh"

unset DISPLAY WAYLAND_DISPLAY
faked_clock "2026-12-16 10:04:57"
make_marker "$E2E_WORK/logged.sh"
{
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/logged.sh"
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/missing.sh"
  def_line 26/12/16 26/12/16 10:06 every "$E2E_WORK/logged.sh"
} >SetKolvo.def

start_plandrel "${FAKE_ENV[@]}"
log=$E2E_WORK/plandrel.0.log
poll_until 15 launched logged.sh || fail "nothing started by 10:05:12"
pid=$(sed -n 's/^logged.sh pid=\([0-9]*\) .*/\1/p' launches)

has_failure() { grep -q 'missing.sh: ' "$log"; }
poll_until 5 has_failure || fail "no line for the failed start: $(cat "$log")"
started=$(grep -F "$E2E_WORK/logged.sh: " "$log" || true)
failed=$(grep -F "$E2E_WORK/missing.sh: " "$log" || true)
[[ $started =~ ^2026-12-16\ 10:05:0[0-9]\ 1\ 行目\ $E2E_WORK/logged\.sh:\ pid\ $pid\ で起動しました$ ]] ||
  fail "start line: '$started' (marker pid $pid)"
[[ $failed =~ ^2026-12-16\ 10:05:0[0-9]\ 2\ 行目\ $E2E_WORK/missing\.sh:\ 起動できません:\ No\ such\ file\ or\ directory$ ]] ||
  fail "failure line: '$failed'"
# Nothing else was logged: line 3 has not come yet.
[[ $(grep -c ' 行目 ' "$log") -eq 2 ]] || fail "more than two log lines: $(cat "$log")"
alive "$PID" || fail "the scheduler ended"
