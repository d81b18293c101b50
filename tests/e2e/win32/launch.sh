#!/usr/bin/env bash
# Programs of a minute start once, in the first half second of their minute
# by the system's record of when their process was made, with no arguments,
# in the scheduler's directory: one named relative to it, one by its full
# Windows name in Japanese (テスト.exe), whatever the system's code page.
source "$(dirname "$0")/lib.sh"

start_x
start_wineserver
cp "$E2E_STAMP" stamp.exe
cp "$E2E_STAMP" テスト.exe
{
  def_line 26/12/16 26/12/16 10:05 every stamp.exe
  def_line 26/12/01 26/12/31 10:05 wed "$(winpath "$E2E_WORK/テスト.exe")"
} >SetKolvo.def

# 2026-12-16 is a Wednesday. Thirty seconds before the minute: Wine takes
# seconds to start a program in a fresh server, more on a busy machine.
fake_clock_at "2026-12-16 10:04:30"
boundary=$(($(date -d '2026-12-16 10:05:00' +%s) - OFFSET))
start_plandrel "${FAKE_ENV[@]}"
wait_window 時計
(($(date +%s) < boundary)) || fail "the clock came up only after the minute: no measure of its first tick"

both() { [[ $(grep -c ' args=' launches 2>/dev/null) -ge 2 ]]; }
poll_until 40 both || fail "not both started by 10:05:20: $(cat launches 2>/dev/null)"
# Eight seconds into the minute every tick of it has passed its check.
poll_until 30 eval '(($(date +%s) >= boundary + 8))'
for name in stamp.exe テスト.exe; do
  line=$(grep "^$name " launches) || fail "$name did not start"
  [[ $(grep -c "^$name " launches) -eq 1 ]] || fail "$name started more than once: $(cat launches)"
  [[ $line == *" args=0 "* ]] || fail "$name was given arguments: $line"
  created=$(sed -n 's/.* created=\([0-9.]*\)$/\1/p' <<<"$line")
  delay=$(awk -v c="$created" -v b="$boundary" 'BEGIN { printf "%.0f", (c - b) * 1000 }')
  note "$name made $delay ms after 10:05:00"
  ((delay >= 0 && delay < 500)) || fail "$name made $delay ms after the minute began, not in its first half second"
done
alive "$PID" || fail "the scheduler ended"
