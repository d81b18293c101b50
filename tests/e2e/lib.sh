# Shared by the end-to-end tests; sourced, never run on its own.
#
# Every test gets a private work folder (the program's current directory, so
# its own SetKolvo.def), a private XDG_RUNTIME_DIR (which holds the
# single-instance lock, so tests never block each other), its own X server on
# a free display when it needs one, and a trap that ends every copy of the
# program and every program it started, whatever way the test ends.
#
# Arguments of every test script: PLANDREL-BINARY CLOSE-WINDOW-HELPER

set -euo pipefail

E2E_PLANDREL=${1:?usage: $0 PLANDREL-BINARY CLOSE-WINDOW-HELPER}
E2E_CLOSE_WINDOW=${2:?usage: $0 PLANDREL-BINARY CLOSE-WINDOW-HELPER}
[[ -x $E2E_PLANDREL ]] || { echo "no program at $E2E_PLANDREL" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The tests choose the display platform themselves.
unset QT_QPA_PLATFORM

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/plandrel-e2e.XXXXXX")
E2E_WORK=$(cd "$E2E_WORK" && pwd -P)
export XDG_RUNTIME_DIR=$E2E_WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$E2E_WORK"

# Every program the scheduler starts inherits this token; it is how the tests
# find (and finally end) processes that the scheduler made.
E2E_TOKEN=plandrel-e2e-$$-$RANDOM$RANDOM

E2E_PIDS=()
declare -A E2E_REAPED=()
E2E_HELPERS=()
E2E_XVFB_PID=
PID=
WIN=
RC=

# faked_clock "YYYY-MM-DD hh:mm:ss": environment assignments that start the
# program's clock at that local time. Timers keep the real monotonic clock,
# so the program ticks at its normal pace.
faked_clock() {
  local lib
  lib=$(faketime_lib)
  FAKE_ENV=("LD_PRELOAD=$lib" "FAKETIME=@$1" "FAKETIME_DONT_FAKE_MONOTONIC=1")
}

# start_plandrel [NAME=VALUE...]: starts a copy in the current directory with
# these additions to the environment; its pid lands in PID. Descriptor 9 is
# left open on purpose: the programs it starts must not inherit it.
start_plandrel() {
  local log=$E2E_WORK/plandrel.${#E2E_PIDS[@]}.log
  env "PLANDREL_E2E_TOKEN=$E2E_TOKEN" "$@" "$E2E_PLANDREL" </dev/null >"$log" 2>&1 \
    9>"$E2E_WORK/inherited-descriptor" &
  PID=$!
  E2E_PIDS+=("$PID")
  note "started plandrel pid $PID in $(pwd)"
}

# The visible clock windows of PID (window ids, one a line).
clock_windows() {
  xdotool search --all --onlyvisible --pid "$1" --name '^時計$' 2>/dev/null || true
}

# wait_window PID: waits for the clock window of PID and puts its id in WIN.
wait_window() {
  local ids
  find_window() {
    ids=$(clock_windows "$1")
    [[ -n $ids ]]
  }
  poll_until 20 find_window "$1" || fail "no clock window of pid $1 (log: $(cat "$E2E_WORK"/plandrel.*.log))"
  [[ $(wc -l <<<"$ids") -eq 1 ]] || fail "pid $1 shows more than one clock window: $ids"
  WIN=$ids
}

# close_window WIN: what the title bar's close button does.
close_window() { "$E2E_CLOSE_WINDOW" "$1"; }

# Processes that carry this test's token, apart from the copies of the
# program itself: the programs the scheduler started that still run.
started_processes() {
  local environ pid own
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    for own in "${E2E_PIDS[@]}"; do
      [[ $pid == "$own" ]] && continue 2
    done
    if grep -qxzF "PLANDREL_E2E_TOKEN=$E2E_TOKEN" "$environ" 2>/dev/null; then
      echo "$pid"
    fi
  done
}

no_started_process_left() { [[ -z $(started_processes) ]]; }

# make_marker PATH: an executable that records how it was started as one line
# of $E2E_WORK/launches: its name, pid, argument count, directory, session,
# whether descriptor 9 reached it, the token, its blocked and ignored signals.
make_marker() {
  cat >"$1" <<EOF
#!/bin/sh
sid=\$(ps -o sid= -p \$\$ | tr -d ' ')
if [ -e /proc/\$\$/fd/9 ]; then fd9=yes; else fd9=no; fi
blk=\$(awk '/^SigBlk:/ { print \$2 }' /proc/\$\$/status)
ign=\$(awk '/^SigIgn:/ { print \$2 }' /proc/\$\$/status)
printf '%s pid=%s argc=%s cwd=%s sid=%s fd9=%s token=%s sigblk=%s sigign=%s\n' \\
  "\$(basename "\$0")" \$\$ \$# "\$(pwd -P)" "\$sid" "\$fd9" "\$PLANDREL_E2E_TOKEN" "\$blk" "\$ign" \\
  >>"$E2E_WORK/launches"
EOF
  chmod +x "$1"
}

launch_count() {
  [[ -e $E2E_WORK/launches ]] || {
    echo 0
    return
  }
  wc -l <"$E2E_WORK/launches"
}

# launch_line NAME: the first recorded start of the marker called NAME.
launch_line() { grep -m1 -F "$1 pid=" "$E2E_WORK/launches" 2>/dev/null || true; }

# launched NAME: true once the marker called NAME has started.
launched() { [[ -n $(launch_line "$1") ]]; }

e2e_cleanup() {
  local rc=$? pid
  set +e
  trap - EXIT
  for pid in "${E2E_PIDS[@]}"; do
    [[ -n ${E2E_REAPED[$pid]:-} ]] || kill -TERM "$pid" 2>/dev/null
  done
  for pid in "${E2E_PIDS[@]}"; do
    [[ -n ${E2E_REAPED[$pid]:-} ]] && continue
    poll_until 5 eval '! alive '"$pid" || kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  for pid in $(started_processes) "${E2E_HELPERS[@]}"; do
    kill -KILL "$pid" 2>/dev/null
  done
  for pid in "${E2E_HELPERS[@]}"; do
    wait "$pid" 2>/dev/null
  done
  e2e_finish "$rc"
}
trap e2e_cleanup EXIT
trap 'exit 143' TERM INT HUP
