#!/usr/bin/env bash
# Programs start in the first tick of their minute: by their file name alone
# (absolute, relative to the current directory, with blanks, in Japanese),
# with no arguments, in the scheduler's directory and environment, in a
# session of their own, with default signals and no inherited descriptor.
source "$(dirname "$0")/lib.sh"

start_x
# 2026-12-16 is a Wednesday.
faked_clock "2026-12-16 10:04:57"

make_marker "$E2E_WORK/every.sh"
make_marker "$E2E_WORK/wednesday.sh"
make_marker "$E2E_WORK/relative.sh"
make_marker "$E2E_WORK/with blank.sh"
make_marker "$E2E_WORK/起動.sh"
{
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/every.sh"
  def_line 26/12/01 26/12/31 10:05 wed "$E2E_WORK/wednesday.sh"
  def_line 26/12/16 26/12/16 10:05 every relative.sh
  def_line 26/01/01 26/12/31 10:05 every "$E2E_WORK/with blank.sh"
  def_line 26/12/16 26/12/17 10:05 every "$E2E_WORK/起動.sh"
  # The same program twice in one minute runs twice.
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/every.sh"
} >SetKolvo.def

# Started with SIGINT and SIGQUIT ignored (bash does that to background jobs
# anyway) and with descriptor 9 open: neither may reach a started program.
start_plandrel "${FAKE_ENV[@]}"
wait_window "$PID"

poll_until 15 eval '(($(launch_count) >= 6))' || fail "only $(launch_count) of 6 starts by 10:05:12"
poll_until 10 no_started_process_left || fail "started programs still running: $(started_processes)"
[[ $(launch_count) -eq 6 ]] || fail "$(launch_count) starts, expected 6"
[[ $(grep -c '^every.sh ' launches) -eq 2 ]] || fail "every.sh did not start exactly twice"

# mask_signals HEX: the numbers of the signals set in a /proc status mask.
mask_signals() {
  local mask=$((16#$1)) n out=
  for n in $(seq 1 64); do
    (((mask >> (n - 1)) & 1)) && out+=" $n"
  done
  echo "${out:- none}"
}

for name in every.sh wednesday.sh relative.sh 'with blank.sh' 起動.sh; do
  line=$(launch_line "$name")
  [[ -n $line ]] || fail "$name did not start"
  pid=$(sed -n 's/.* pid=\([0-9]*\) .*/\1/p' <<<"$line")
  for item in "argc=0" "cwd=$E2E_WORK" "sid=$pid" "fd9=no" "token=$E2E_TOKEN"; do
    [[ " $line " == *" $item "* ]] || fail "$name: expected $item in: $line"
  done
  blocked=$(sed -n 's/.* sigblk=\([0-9a-f]*\).*/\1/p' <<<"$line")
  ignored=$(sed -n 's/.* sigign=\([0-9a-f]*\).*/\1/p' <<<"$line")
  [[ $((16#$blocked)) -eq 0 ]] || fail "$name started with signals blocked:$(mask_signals "$blocked")"
  [[ $((16#$ignored)) -eq 0 ]] || fail "$name started with signals ignored:$(mask_signals "$ignored")"
done
alive "$PID" || fail "the scheduler ended"
