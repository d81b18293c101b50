# Shared by the Windows end-to-end tests; sourced, never run on its own.
#
# Every test gets a private work folder (the program's current directory, so
# its own SetKolvo.def), its own X server, and a Wine server of its own on the
# shared prefix, which is made once per build tree. A trap ends every copy of
# the program, the Wine server and the X server, whatever way the test ends.
# Screenshots go to the prefix's folder, under shots/, to be looked at.
#
# Arguments of every test script: PLANDREL-EXE STAMP-EXE PREFIX-HOME

set -euo pipefail

E2E_PLANDREL=${1:?usage: $0 PLANDREL-EXE STAMP-EXE PREFIX-HOME}
E2E_STAMP=${2:?usage: $0 PLANDREL-EXE STAMP-EXE PREFIX-HOME}
E2E_HOME=${3:?usage: $0 PLANDREL-EXE STAMP-EXE PREFIX-HOME}
[[ -f $E2E_PLANDREL ]] || { echo "no program at $E2E_PLANDREL" >&2; exit 1; }
mkdir -p "$E2E_HOME/shots"
E2E_SHOTS=$E2E_HOME/shots
E2E_LOCALE=${LANG%%.*}
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

# Debian's 64-bit loader itself: the "wine" wrapper looks for a 32-bit Wine
# first and says so on every run.
E2E_WINE=/usr/lib/wine/wine64
[[ -x $E2E_WINE ]] || E2E_WINE=$(command -v wine64 || command -v wine)
export WINEPREFIX=$E2E_HOME/prefix
export WINEDEBUG=-all
# No .NET and no browser engine: the program needs neither, and Wine would
# otherwise offer to download them into every new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/plandrel-wine.XXXXXX")
E2E_WORK=$(cd "$E2E_WORK" && pwd -P)
cd "$E2E_WORK"

E2E_PIDS=()
declare -A E2E_REAPED=()
E2E_XVFB_PID=
PID=
WIN=
RC=

# The Windows spelling of a path of this machine (Wine's drive Z:).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The prefix is made once (about half a minute) and kept; Wine draws the
# frames of the windows itself, so that the places read back are those of
# the whole window as on Windows, with no window manager on the X server.
ensure_prefix() {
  (
    flock 9
    if [[ ! -e $WINEPREFIX/.plandrel-ready ]]; then
      note "making the Wine prefix $WINEPREFIX"
      rm -rf "$WINEPREFIX"
      "$E2E_WINE" wineboot -i >/dev/null 2>&1
      "$E2E_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.plandrel-ready"
    fi
  ) 9>"$E2E_HOME/prefix.lock"
}

# A Wine server of this test's own, started without any faked clock: with
# libfaketime in the server too, start-up stalls.
start_wineserver() {
  ensure_prefix
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p
}

# start_plandrel [NAME=VALUE...] [-- ARGUMENT...]: a copy in the current
# directory with these additions to its environment; its pid lands in PID.
start_plandrel() {
  local log=$E2E_WORK/plandrel.${#E2E_PIDS[@]}.log environment=() arguments=()
  while (($#)) && [[ $1 != -- ]]; do
    environment+=("$1")
    shift
  done
  (($#)) && shift
  arguments=("$@")
  env "${environment[@]}" "$E2E_WINE" "$E2E_PLANDREL" "${arguments[@]}" </dev/null >"$log" 2>&1 &
  PID=$!
  E2E_PIDS+=("$PID")
  note "started plandrel.exe pid $PID in $(pwd)"
}

# The visible windows titled exactly TITLE, one id a line.
windows_named() { xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null || true; }

# wait_window TITLE [SECONDS]: waits for one window of that title; its id
# lands in WIN. Wine takes its time to start a program in a fresh server.
wait_window() {
  local ids
  find_window() {
    ids=$(windows_named "$1")
    [[ -n $ids ]]
  }
  poll_until "${2:-60}" find_window "$1" || fail "no window $1 (log: $(cat "$E2E_WORK"/plandrel.*.log 2>/dev/null))"
  [[ $(wc -l <<<"$ids") -eq 1 ]] || fail "more than one window $1: $ids"
  WIN=$ids
}

# The place and size of the whole window WIN: "X Y WIDTH HEIGHT".
window_frame() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# expect_clock_at X Y CLIENT-WIDTH CLIENT-HEIGHT: the clock window WIN is at
# X,Y with a client area of that size inside the frame Wine draws (a border
# on each side and the caption on top); the border's width lands in BORDER.
# At 96 DPI (a client area 190 wide) a border is at most 8 and the caption
# at most 40 high; both grow with the client area at a higher DPI.
expect_clock_at() {
  local x y width height
  read -r x y width height <<<"$(window_frame "$WIN")"
  note "clock window at $x,$y, $width x $height"
  [[ $x -eq $1 && $y -eq $2 ]] || fail "the clock is at $x,$y, not at $1,$2"
  BORDER=$(((width - $3) / 2))
  ((BORDER >= 1 && BORDER <= 8 * $3 / 190 && width == $3 + 2 * BORDER)) ||
    fail "clock window $width wide"
  ((height > $4 + 2 * BORDER && height <= $4 + 2 * BORDER + 40 * $3 / 190)) ||
    fail "clock window $height high"
}

# screenshot NAME: the whole screen, kept as shots/NAME-LOCALE.png.
screenshot() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$E2E_SHOTS/$1-$E2E_LOCALE.png"
  note "screenshot $E2E_SHOTS/$1-$E2E_LOCALE.png"
}

# screenshot_window NAME WIN: the window WIN alone, as it drew itself. Wine on
# an X server without a window manager may stack a window owned by another
# below it, where the screen shows its owner's frame over it.
screenshot_window() {
  xwd -id "$2" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$E2E_SHOTS/$1-$E2E_LOCALE.png"
  note "screenshot $E2E_SHOTS/$1-$E2E_LOCALE.png"
}

# fake_clock_at "YYYY-MM-DD hh:mm:ss": the libfaketime environment that sets
# the program's clock to that local time now, by a whole-second offset, so
# that the real moment of each faked one is known; the offset lands in OFFSET.
fake_clock_at() {
  OFFSET=$(($(date -d "$1" +%s) - $(date +%s)))
  local fake=${OFFSET}s
  ((OFFSET >= 0)) && fake=+$fake
  FAKE_ENV=("LD_PRELOAD=$(faketime_lib)" "FAKETIME=$fake" FAKETIME_DONT_FAKE_MONOTONIC=1)
}

e2e_cleanup() {
  local rc=$? pid
  set +e
  trap - EXIT
  for pid in "${E2E_PIDS[@]}"; do
    [[ -n ${E2E_REAPED[$pid]:-} ]] || kill -TERM "$pid" 2>/dev/null
  done
  wineserver -k 2>/dev/null
  for pid in "${E2E_PIDS[@]}"; do
    [[ -n ${E2E_REAPED[$pid]:-} ]] || wait "$pid" 2>/dev/null
  done
  wineserver -w 2>/dev/null
  e2e_finish "$rc"
}
trap e2e_cleanup EXIT
