#!/usr/bin/env bash
# On an X server that has no other client (a bare Xvfb of a headless session)
# every start gets its window. Such a server resets itself whenever its last
# client leaves, and a connection made while it does so fails. So the
# program's own look at the display (it checks that the server can be
# reached before Qt connects, since Qt aborts the process when it cannot)
# must stay connected until Qt's connection is made: in the server's audit
# log the program's second connection comes before its first disconnection.
source "$(dirname "$0")/lib.sh"

start_x 1280x1024 -audit 4
start_plandrel
wait_window "$PID"
# The program's connections and disconnections, "+" and "-", in the order
# the server saw them (a client number belongs to a pid from its connection).
events=$(awk -v pid="$PID" '
  { if (!match($0, /client [0-9]+/)) next; client = substr($0, RSTART + 7, RLENGTH - 7) }
  / connected from / { mine[client] = ($0 ~ ("pid=" pid " ")); if (mine[client]) printf "+" }
  / disconnected/ { if (mine[client]) printf "-"; mine[client] = 0 }' "$E2E_WORK/xvfb.log")
[[ $events == ++* ]] ||
  fail "the program left the server alone between its connections ($events): $(cat "$E2E_WORK/xvfb.log")"
close_window "$WIN"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC after closing the clock"
