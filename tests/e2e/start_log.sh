#!/usr/bin/env bash
# Every start and every failure to start is one line on the standard error
# of the running clock: the time, the line of the entry, the program as the
# system got it, and the new process's id or the system's reason. A minute of
# several programs, one of which cannot start, logs them all in the order of
# their lines.
source "$(dirname "$0")/lib.sh"

unset DISPLAY WAYLAND_DISPLAY
faked_clock "2026-12-16 10:04:57"
make_marker "$E2E_WORK/logged.sh"
make_marker "$E2E_WORK/after.sh"
printf 'not a program\n' >"$E2E_WORK/plain.txt"
{
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/logged.sh"
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/missing.sh"
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/after.sh"
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/plain.txt"
  def_line 26/12/16 26/12/16 10:06 every "$E2E_WORK/logged.sh"
} >SetKolvo.def

start_plandrel "${FAKE_ENV[@]}"
log=$E2E_WORK/plandrel.0.log
started_both() { launched logged.sh && launched after.sh; }
poll_until 15 started_both || fail "not both started by 10:05:12"
pid() { sed -n "s/^$1 pid=\([0-9]*\) .*/\1/p" launches; }

four_lines() { [[ $(grep -c ' 行目 ' "$log") -ge 4 ]]; }
poll_until 5 four_lines || fail "not four log lines: $(cat "$log")"
lines=()
mapfile -t lines < <(grep ' 行目 ' "$log")
at='^2026-12-16 10:05:0[0-9] '
[[ ${lines[0]} =~ ${at}1\ 行目\ $E2E_WORK/logged\.sh:\ pid\ $(pid logged.sh)\ で起動しました$ ]] ||
  fail "line 1: '${lines[0]}'"
[[ ${lines[1]} =~ ${at}2\ 行目\ $E2E_WORK/missing\.sh:\ 起動できません:\ No\ such\ file\ or\ directory$ ]] ||
  fail "line 2: '${lines[1]}'"
[[ ${lines[2]} =~ ${at}3\ 行目\ $E2E_WORK/after\.sh:\ pid\ $(pid after.sh)\ で起動しました$ ]] ||
  fail "line 3: '${lines[2]}'"
[[ ${lines[3]} =~ ${at}4\ 行目\ $E2E_WORK/plain\.txt:\ 起動できません:\ Permission\ denied$ ]] ||
  fail "line 4: '${lines[3]}'"
# Nothing else was logged: line 5 has not come yet.
[[ ${#lines[@]} -eq 4 ]] || fail "more than four log lines: $(cat "$log")"
alive "$PID" || fail "the scheduler ended"
