#!/usr/bin/env bash
# The definition file edited by hand while the clock runs is read again at
# the next minute, before its check. A line the check cannot read is told in
# the start log with its line and field, once while it lasts, not every
# minute; a byte order mark is named by its bytes.
source "$(dirname "$0")/lib.sh"

unset DISPLAY WAYLAND_DISPLAY

clock_file=$E2E_WORK/faketime
set_clock() {
  local offset
  offset=$(($(date -d "$1" +%s) - $(date +%s)))
  if ((offset < 0)); then echo "${offset}s"; else echo "+${offset}s"; fi >"$clock_file.new"
  mv "$clock_file.new" "$clock_file"
}

make_marker "$E2E_WORK/first.sh"
make_marker "$E2E_WORK/edited.sh"
make_marker "$E2E_WORK/after_bom.sh"
{
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/first.sh"
  def_line '26/ 4/01' 26/12/31 10:05 every "$E2E_WORK/first.sh"
} >SetKolvo.def

set_clock "2026-12-16 10:04:57"
start_plandrel "LD_PRELOAD=$(faketime_lib)" "FAKETIME_TIMESTAMP_FILE=$clock_file" \
  FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1
log=$E2E_WORK/plandrel.0.log
poll_until 15 launched first.sh || fail "10:05 did not start"
problem="2 行目 開始日: '26 401' は整数ではありません"
told() { grep -c -F "$problem" "$log" || true; }
poll_until 5 eval '(($(told) == 1))' || fail "the unreadable line was not logged: $(cat "$log")"

# Written by another editor: a new entry for the next minute, the broken
# line kept.
{
  def_line 26/12/16 26/12/16 10:06 every "$E2E_WORK/edited.sh"
  def_line '26/ 4/01' 26/12/31 10:05 every "$E2E_WORK/first.sh"
} >SetKolvo.def.new
mv SetKolvo.def.new SetKolvo.def
set_clock "2026-12-16 10:05:59"
poll_until 15 launched edited.sh || fail "the hand edit was not read by 10:06"
sleep 1
(($(told) == 1)) || fail "the same unreadable line was logged again: $(cat "$log")"

# A file saved with a UTF-8 byte order mark in front of its first line.
{
  printf '\xef\xbb\xbf'
  def_line 26/04/01 26/12/31 10:07 every "$E2E_WORK/after_bom.sh"
  def_line 26/12/16 26/12/16 10:07 every "$E2E_WORK/after_bom.sh"
} >SetKolvo.def
set_clock "2026-12-16 10:06:59"
poll_until 15 launched after_bom.sh || fail "the line after the mark did not start at 10:07"
bom="1 行目 開始日: '\\xEF\\xBB2604' は整数ではありません（ファイルの先頭に UTF-8 の BOM \\xEF\\xBB\\xBF があります）"
poll_until 5 grep -q -F "$bom" "$log" || fail "the byte order mark was not named: $(cat "$log")"
alive "$PID" || fail "the scheduler ended"
