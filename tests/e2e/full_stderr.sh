#!/usr/bin/env bash
# A standard error that nobody reads (a paused terminal, a stuck `| tee`)
# must not stop the clock: with the pipe full, the programs of the next
# minutes still start. The lines that did not fit are left out, and the first
# line that gets through once the pipe is read again says how many.
source "$(dirname "$0")/lib.sh"

unset DISPLAY WAYLAND_DISPLAY

# The clock follows this file, read anew at every look, so the test moves it
# from minute to minute.
clock_file=$E2E_WORK/faketime
set_clock() {
  local offset
  offset=$(($(date -d "$1" +%s) - $(date +%s)))
  if ((offset < 0)); then echo "${offset}s"; else echo "+${offset}s"; fi >"$clock_file.new"
  mv "$clock_file.new" "$clock_file"
}

for name in a b c d; do make_marker "$E2E_WORK/$name.sh"; done
{
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/a.sh"
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/b.sh"
  def_line 26/12/16 26/12/16 10:06 every "$E2E_WORK/c.sh"
  def_line 26/12/16 26/12/16 10:07 every "$E2E_WORK/d.sh"
} >SetKolvo.def

# The program's standard error is this FIFO. The test holds it open for
# reading and writing (so it never blocks on opening it) and reads it only
# when it chooses to.
fifo=$E2E_WORK/stderr.fifo
mkfifo "$fifo"
exec 7<>"$fifo"
# Whatever the pipe holds now, without waiting for more; the filler's NUL
# bytes left out.
drain() { dd if="$fifo" iflag=nonblock bs=65536 status=none 2>/dev/null | tr -d '\0' || true; }

set_clock "2026-12-16 10:04:40"
env "PLANDREL_E2E_TOKEN=$E2E_TOKEN" "LD_PRELOAD=$(faketime_lib)" \
  "FAKETIME_TIMESTAMP_FILE=$clock_file" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
  "$E2E_PLANDREL" </dev/null >"$E2E_WORK/stdout.log" 2>"$fifo" 7>&- &
PID=$!
E2E_PIDS+=("$PID")
sleep 2
alive "$PID" || fail "the program ended at start-up: $(drain)"
before=$(drain)

# Filled to the last byte, as a pipe nobody reads ends up.
dd if=/dev/zero of="$fifo" bs=4096 count=64 oflag=nonblock status=none 2>/dev/null || true
dd if=/dev/zero of="$fifo" bs=1 count=4096 oflag=nonblock status=none 2>/dev/null || true

set_clock "2026-12-16 10:04:59"
poll_until 15 eval 'launched a.sh && launched b.sh' || fail "10:05 did not start"
set_clock "2026-12-16 10:05:59"
poll_until 15 launched c.sh || fail "with its standard error full, the clock stopped at 10:05"

held=$(drain)
[[ -z $held ]] || fail "the full pipe took lines after all: $held"
set_clock "2026-12-16 10:06:59"
poll_until 15 launched d.sh || fail "10:07 did not start"
got=
said_it() {
  got+=$(drain)
  [[ $got == *"d.sh: pid"* ]]
}
poll_until 10 said_it || fail "nothing came once the pipe was read: '$got'"
at='2026-12-16 10:07:0[0-9] '
lines=()
mapfile -t lines <<<"$got"
[[ ${lines[0]} =~ ^${at}標準エラーが詰まっていたため、ログの\ 3\ 行を書けませんでした$ ]] ||
  fail "no count of the lines left out: '$got' (before the fill: '$before')"
[[ ${lines[1]} =~ ^${at}4\ 行目\ $E2E_WORK/d\.sh:\ pid\ [0-9]+\ で起動しました$ ]] ||
  fail "not the line of d.sh: '$got'"
alive "$PID" || fail "the scheduler ended"
