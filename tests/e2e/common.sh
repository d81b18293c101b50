# Shared by the end-to-end tests of both systems (lib.sh and win32/lib.sh
# source it): failing, waiting, an X server of the test's own, the lines
# of a definition file and the end of a test. Sourced, never run on its own.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

note() { echo "-- $*"; }

# poll_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds;
# false when the deadline passes first.
poll_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# The libfaketime library, wherever this machine's multiarch layout keeps it.
faketime_lib() {
  local lib
  lib=$(dpkg -L libfaketime 2>/dev/null | grep '/faketime/libfaketime\.so\.1$' | head -n1 || true)
  if [[ -z $lib ]]; then
    for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
      [[ -e $lib ]] && break
    done
  fi
  [[ -e $lib ]] || fail "libfaketime.so.1 not found (package faketime)"
  echo "$lib"
}

# start_x [WIDTHxHEIGHT [XVFB-OPTION...]]: an X server of this test's own, on
# whatever display is free, with a screen of that size (1280x1024 unless
# told); what it says goes to $E2E_WORK/xvfb.log.
start_x() {
  local dispfile=$E2E_WORK/xvfb.display
  : >"$dispfile"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${1:-1280x1024}x24" "${@:2}" 3>"$dispfile" \
    >"$E2E_WORK/xvfb.log" 2>&1 &
  E2E_XVFB_PID=$!
  poll_until 20 test -s "$dispfile" || fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
  export DISPLAY=:$(tr -d '[:space:]' <"$dispfile")
  unset WAYLAND_DISPLAY
  note "Xvfb on $DISPLAY"
}

# True while PID runs; a process that has ended but is not yet reaped counts
# as ended.
alive() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z && $state != X ]]
}

# wait_exit PID SECONDS: waits for a copy started by this test to end and puts
# its exit code in RC.
wait_exit() {
  poll_until "$2" eval '! alive '"$1" || fail "pid $1 still runs after $2 s"
  RC=0
  wait "$1" || RC=$?
  E2E_REAPED[$1]=1
}

# The weekday words as the definition file holds them (CP932 bytes).
week_word() {
  case $1 in
  every) printf '\x96\x88\x93\xfa' ;;
  sun) printf '\x93\xfa\x97\x6a' ;;
  mon) printf '\x8c\x8e\x97\x6a' ;;
  tue) printf '\x89\xce\x97\x6a' ;;
  wed) printf '\x90\x85\x97\x6a' ;;
  thu) printf '\x96\xd8\x97\x6a' ;;
  fri) printf '\x8b\xe0\x97\x6a' ;;
  sat) printf '\x93\x79\x97\x6a' ;;
  *) printf '%s' "$1" ;;
  esac
}

# def_line FROM TO HH:MM WEEK NAME: one line of the definition file in its
# fixed byte columns, CR LF at the end. NAME is taken as UTF-8 and written in
# CP932, as the editor writes it.
def_line() {
  printf '%s  %s  %s  ' "$1" "$2" "$3"
  week_word "$4"
  printf '        '
  printf '%s' "$5" | iconv -f UTF-8 -t CP932
  printf '\r\n'
}

# e2e_finish RC: the last steps of a test's trap, once its programs have
# ended: stops its X server, shows what the programs said when the test
# failed, removes the work folder and exits with RC.
e2e_finish() {
  local rc=$1 log
  if [[ -n $E2E_XVFB_PID ]]; then
    kill -TERM "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
  fi
  if ((rc != 0)); then
    echo "== work folder $E2E_WORK" >&2
    [[ -e $E2E_WORK/launches ]] && sed 's/^/launches: /' "$E2E_WORK/launches" >&2
    for log in "$E2E_WORK"/plandrel.*.log; do
      [[ -s $log ]] && sed "s|^|$(basename "$log"): |" "$log" >&2
    done
  fi
  cd /
  rm -rf "$E2E_WORK"
  exit "$rc"
}
