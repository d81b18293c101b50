#!/usr/bin/env bash
# SIGTERM (logout, shutdown, a service manager's stop), SIGINT (Ctrl+C) and
# SIGHUP (a closed terminal) end the program as closing its clock does, with
# exit code 0, also while the editor is open; a signal the program was
# started with ignored (nohup, a background job of a script) stays ignored.
source "$(dirname "$0")/lib.sh"

start_x
# Job control, as in an interactive shell: a background job gets SIGINT with
# its default action, not ignored as a script's background jobs do.
set -m

for signal in TERM INT HUP; do
  start_plandrel
  wait_window "$PID"
  kill -s "$signal" "$PID"
  wait_exit "$PID" 15
  [[ $RC -eq 0 ]] || fail "exit code $RC after SIG$signal"
done

# With the editor open over the clock, its modal loop ends too.
start_plandrel
wait_window "$PID"
editors() { xdotool search --all --onlyvisible --pid "$PID" --name '^実行詳細設定$' 2>/dev/null || true; }
editor_shown() { [[ -n $(editors) ]]; }
xdotool mousemove --window "$WIN" 95 30 click --repeat 2 --delay 80 1
poll_until 20 editor_shown || fail "no editor after a double-click on the clock"
kill -s TERM "$PID"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC after SIGTERM with the editor open"

# Started the way nohup starts it, SIGHUP ignored: it runs on.
(
  trap '' HUP
  exec env "PLANDREL_E2E_TOKEN=$E2E_TOKEN" "$E2E_PLANDREL" </dev/null >"$E2E_WORK/nohup.log" 2>&1
) &
PID=$!
E2E_PIDS+=("$PID")
wait_window "$PID"
kill -s HUP "$PID"
# Give a note of the signal time to reach the loop, as it does above.
sleep 1
alive "$PID" || fail "a copy started with SIGHUP ignored ended on SIGHUP"
kill -s TERM "$PID"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC after SIGTERM"
