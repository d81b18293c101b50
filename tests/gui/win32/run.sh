#!/usr/bin/env bash
# Runs one window test of the Windows build under Wine, on an X server of its
# own (Xvfb) and in a Wine prefix of its own, both ending with it: the
# windows need a display, and a prefix whose desktop was made without one
# never shows them.
#   run.sh <wine> <test.exe> [test options ...]
set -euo pipefail

wine=$1
shift
work=$(mktemp -d)
xvfb=
export WINEPREFIX=$work/prefix
finish() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || {
  echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
}
DISPLAY=:$(tr -d '[:space:]' <"$work/display")
export DISPLAY
"$wine" wineboot -i </dev/null >/dev/null 2>&1
"$wine" "$@"
