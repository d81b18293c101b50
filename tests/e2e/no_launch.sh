#!/usr/bin/env bash
# Entries that do not fit today or cannot be found never start, while an entry
# for the same minute further down does.
source "$(dirname "$0")/lib.sh"

start_x
# 2026-12-16 is a Wednesday.
faked_clock "2026-12-16 10:04:57"

mkdir bin
cases=(
  "thursday.sh 26/12/01 26/12/31 thu"    # another weekday
  "tuesday.sh 26/12/01 26/12/31 tue"     # another weekday
  "past-to.sh 26/12/01 26/12/15 every"   # the range ended yesterday
  "future-from.sh 26/12/17 26/12/31 every" # the range begins tomorrow
  "unknown-word.sh 26/12/01 26/12/31 XXXX" # no weekday word at all
  "reversed.sh 26/12/31 26/12/01 every"  # To before From
)
: >SetKolvo.def
for c in "${cases[@]}"; do
  read -r name from to week <<<"$c"
  make_marker "$E2E_WORK/$name"
  def_line "$from" "$to" 10:05 "$week" "$E2E_WORK/$name" >>SetKolvo.def
done
# A bare name is not looked up along PATH.
make_marker "$E2E_WORK/bin/on-path.sh"
def_line 26/12/16 26/12/16 10:05 every on-path.sh >>SetKolvo.def
# The control: started after all the others in the same tick.
make_marker "$E2E_WORK/control.sh"
def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/control.sh" >>SetKolvo.def

start_plandrel "${FAKE_ENV[@]}" "PATH=$E2E_WORK/bin:$PATH"
wait_window "$PID"
poll_until 15 launched control.sh || fail "the control entry did not start by 10:05:12"
# Anything started in that tick was started before the control; once none of
# them runs any more, every start of the minute is on record.
poll_until 10 no_started_process_left || fail "started programs still running: $(started_processes)"
[[ $(launch_count) -eq 1 ]] || fail "entries that do not fit started: $(grep -v '^control.sh ' launches)"
