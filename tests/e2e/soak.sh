#!/usr/bin/env bash
# Ten days of a full table: 100 entries start every day at 10:05, the clock
# moved from day to day while the program runs. Afterwards the scheduler holds
# the same descriptors as before, has no zombie child and has not grown.
source "$(dirname "$0")/lib.sh"

days=10
entries=100

start_x

# The clock follows this file: a whole-second offset from the real time,
# read anew at every look at the clock, so every started program shares it.
clock_file=$E2E_WORK/faketime
lib=$(faketime_lib)
# set_clock "YYYY-MM-DD hh:mm:ss": from now on the faked clock reads that.
set_clock() {
  local offset
  offset=$(($(date -d "$1" +%s) - $(date +%s)))
  # The sign written once: "+N" or "-N" seconds.
  if ((offset < 0)); then echo "${offset}s"; else echo "+${offset}s"; fi >"$clock_file.new"
  mv "$clock_file.new" "$clock_file"
}

make_quick_marker() {
  printf '#!/bin/sh\necho "$$" >>"%s/launches"\n' "$E2E_WORK" >"$1"
  chmod +x "$1"
}
for ((n = 1; n <= entries; n++)); do
  make_quick_marker "$E2E_WORK/entry$n.sh"
  def_line 26/12/15 26/12/31 10:05 every "$E2E_WORK/entry$n.sh" >>SetKolvo.def
done

# A state that a whole day's quiet would not change: the clock shown, the
# table read, nothing running.
set_clock "2026-12-15 09:00:00"
start_plandrel "LD_PRELOAD=$lib" "FAKETIME_TIMESTAMP_FILE=$clock_file" \
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1
scheduler=$PID
wait_window "$scheduler"

descriptors() {
  local fd
  for fd in /proc/"$scheduler"/fd/*; do
    echo "${fd##*/} $(readlink "$fd")"
  done | sort -n
}
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$scheduler/status"; }
zombies() { ps --ppid "$scheduler" -o pid=,stat= | awk '$2 ~ /^Z/' || true; }

# run_day YYYY-MM-DD: the clock put just before 10:05 of that day; waits
# until the day's starts are on record (each started program records itself
# as the last thing it does).
started=0
run_day() {
  set_clock "$1 10:04:59"
  started=$((started + entries))
  poll_until 20 eval '(($(launch_count) >= started))' ||
    fail "$1: $(launch_count) of $started starts"
  note "$1: $started starts by ${SECONDS}s"
}
# The day before makes the one-time things of a launch (the name converter,
# the C library's locale data) before the figures are taken.
run_day 2026-12-15
poll_until 20 no_started_process_left || fail "started programs still run: $(started_processes)"
fds_before=$(descriptors)
rss_before=$(rss_kib)
note "before: $(wc -l <<<"$fds_before") descriptors, RSS $rss_before KiB"

for ((d = 1; d <= days; d++)); do
  run_day "$(date -d "2026-12-15 +$d days" +%F)"
done
# Every start exactly once, and nothing still running.
poll_until 20 no_started_process_left || fail "started programs still run: $(started_processes)"
[[ $(launch_count) -eq $started ]] || fail "$(launch_count) starts, expected $started"
alive "$scheduler" || fail "the scheduler ended"

fds_after=$(descriptors)
rss_after=$(rss_kib)
note "after: $(wc -l <<<"$fds_after") descriptors, RSS $rss_after KiB"
[[ $fds_after == "$fds_before" ]] ||
  fail "descriptors changed: $(diff <(echo "$fds_before") <(echo "$fds_after"))"
[[ -z $(zombies) ]] || fail "zombie children of the scheduler: $(zombies)"
((rss_after - rss_before <= 1024)) || fail "RSS grew from $rss_before to $rss_after KiB"
