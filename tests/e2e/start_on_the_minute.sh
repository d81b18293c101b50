#!/usr/bin/env bash
# The first tick of a minute comes right after the minute begins, on the wall
# clock's beat: a program of that minute starts within its first 50 ms (a
# bound loose enough for a loaded machine; the benchmark tells the real
# figure). Arguments: PLANDREL-BINARY CLOSE-WINDOW-HELPER STAMP-HELPER
source "$(dirname "$0")/lib.sh"
stamp=${3:?usage: $0 PLANDREL-BINARY CLOSE-WINDOW-HELPER STAMP-HELPER}

start_x
cp "$stamp" "$E2E_WORK/stamp"
def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/stamp" >SetKolvo.def

# A whole-second offset (libfaketime's "+Ns"/"-Ns") keeps the sub-second
# phase of the real clock, so the real moment of 10:05:00 is known exactly.
# Five seconds before the minute: room for a start-up on a loaded machine.
offset=$(($(date -d '2026-12-16 10:04:55' +%s) - $(date +%s)))
boundary=$(($(date -d '2026-12-16 10:05:00' +%s) - offset))
fake=${offset}s
((offset >= 0)) && fake=+$fake
start_plandrel "LD_PRELOAD=$(faketime_lib)" "FAKETIME=$fake" FAKETIME_DONT_FAKE_MONOTONIC=1
wait_window "$PID"
shown=$(date +%s.%N)
awk -v s="$shown" -v b="$boundary" 'BEGIN { exit !(s < b) }' ||
  fail "the clock was shown only after the minute began: no measure of its first tick"

poll_until 15 test -s stamps || fail "nothing started by 10:05:10"
delay=$(awk -v b="$boundary" 'NR == 1 { printf "%.1f", ($1 - b) * 1000 }' stamps)
note "started $delay ms after 10:05:00"
awk -v d="$delay" 'BEGIN { exit !(d >= 0 && d < 50) }' ||
  fail "started $delay ms after the minute began, not within its first 50 ms"
[[ $(wc -l <stamps) -eq 1 ]] || fail "started $(wc -l <stamps) times"
alive "$PID" || fail "the scheduler ended"
