#!/usr/bin/env bash
# With no display at all, or with a DISPLAY whose X server cannot be reached
# (a stale one in an ssh session, a server that is restarting), the program
# still runs (on Qt's offscreen platform) and still starts programs at their
# minute; the programs it starts do not inherit that choice.
source "$(dirname "$0")/lib.sh"

unset WAYLAND_DISPLAY
# What a started program sees of the display platform.
cat >"$E2E_WORK/headless.sh" <<EOS
#!/bin/sh
echo "\${QT_QPA_PLATFORM-unset}" >>"$E2E_WORK/platform.\${DISPLAY-none}"
EOS
chmod +x "$E2E_WORK/headless.sh"
def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/headless.sh" >SetKolvo.def

for display in none :9999; do
  if [[ $display == none ]]; then unset DISPLAY; else export DISPLAY=$display; fi
  faked_clock "2026-12-16 10:04:57"
  start_plandrel "${FAKE_ENV[@]}"
  ran() { [[ -s $E2E_WORK/platform.$display ]]; }
  poll_until 15 ran || fail "nothing started by 10:05:12 with display $display"
  alive "$PID" || fail "the scheduler ended (display $display)"
  [[ $(cat "$E2E_WORK/platform.$display") == unset ]] ||
    fail "a started program inherited QT_QPA_PLATFORM=$(cat "$E2E_WORK/platform.$display")"
  log=$E2E_WORK/plandrel.$((${#E2E_PIDS[@]} - 1)).log
  if [[ $display == none ]]; then
    ! grep -q -e display -e ディスプレイ "$log" || fail "without a display it said: $(cat "$log")"
  else
    [[ $(grep -c "^plandrel: ディスプレイ \"$display\" を開けません。ウィンドウなしで動き続けます\$" "$log") -eq 1 ]] ||
      fail "the unreachable display was not told once: $(cat "$log")"
  fi
  kill -s TERM "$PID"
  wait_exit "$PID" 15
  [[ $RC -eq 0 ]] || fail "exit code $RC (display $display)"
done
