#!/usr/bin/env bash
# A signal that ends the program while the editor holds edits not yet saved,
# or while it asks whether to save them, keeps those edits in a file of their
# own beside the definition file (SetKolvo.def.unsaved, then .unsaved-2...),
# which itself stays as it was; the start log names the file. Without unsaved
# edits nothing is written. The editor opens from the keyboard too: Return on
# the clock.
source "$(dirname "$0")/lib.sh"

start_x
# Job control, as in an interactive shell: a background job gets SIGINT with
# its default action, not ignored as a script's background jobs do.
set -m
def_line 26/01/01 26/12/31 12:00 every /bin/true >SetKolvo.def
kept=$(def_line 26/01/01 26/12/31 12:00 every /bin/true) # ends in CR: $( ) drops the LF
cp SetKolvo.def original.def

editors() { xdotool search --all --onlyvisible --pid "$PID" --name '^実行詳細設定$' 2>/dev/null || true; }
editor_shown() { [[ -n $(editors) ]]; }
question_shown() {
  [[ -n $(xdotool search --all --onlyvisible --pid "$PID" --name '^Plandrel$' 2>/dev/null || true) ]]
}

# open_editor mouse|keyboard: opens the editor over the clock and puts its
# window in EDITOR.
open_editor() {
  if [[ $1 == keyboard ]]; then
    xdotool windowfocus --sync "$WIN"
    xdotool key Return
  else
    xdotool mousemove --window "$WIN" 95 30 click --repeat 2 --delay 80 1
  fi
  poll_until 20 editor_shown || fail "no editor opened by the $1"
  EDITOR=$(editors)
}

# An edit that is not saved: the program name of a new line, typed (the file
# name field is nine steps along the tab order from 追加).
edit_unsaved() {
  xdotool windowfocus --sync "$EDITOR"
  xdotool key --delay 30 $(printf 'Tab %.0s' $(seq 9))
  xdotool type --delay 30 "$1"
}

# check_kept NAME PROGRAM LOG: NAME holds the file's line and the new line for
# PROGRAM, CR LF each, and LOG says where they went; the definition file is
# untouched.
check_kept() {
  [[ -f $1 ]] || fail "no $1 (folder: $(ls))"
  [[ $(grep -c $'\r$' "$1") -eq 2 && $(wc -l <"$1") -eq 2 ]] || fail "$1 holds: $(cat -A "$1")"
  grep -qxF "$kept" "$1" || fail "$1 lacks the file's line: $(cat -A "$1")"
  grep -q "        $2"$'\r$' "$1" || fail "$1 lacks the new line: $(cat -A "$1")"
  grep -q "保存されていない変更を $E2E_WORK/$1 に残しました\$" "$3" ||
    fail "the start log does not name $1: $(cat "$3")"
  cmp -s SetKolvo.def original.def || fail "the definition file changed: $(cat -A SetKolvo.def)"
}

# Edits in the open editor, then SIGTERM.
start_plandrel
wait_window "$PID"
open_editor keyboard
edit_unsaved first
# The keys reach the program through the X server, the signal does not: give
# the typed name time to arrive before the signal does.
sleep 1
kill -s TERM "$PID"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC after SIGTERM with unsaved edits"
check_kept SetKolvo.def.unsaved first "$E2E_WORK/plandrel.0.log"

# The editor asks whether to save (its close button); SIGINT comes while the
# question is open. The first kept file stays as it is.
cp SetKolvo.def.unsaved first.unsaved
start_plandrel
wait_window "$PID"
open_editor mouse
edit_unsaved second
close_window "$EDITOR"
poll_until 20 question_shown || fail "no question on closing the editor with unsaved edits"
kill -s INT "$PID"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC after SIGINT with the question open"
check_kept SetKolvo.def.unsaved-2 second "$E2E_WORK/plandrel.1.log"
cmp -s SetKolvo.def.unsaved first.unsaved || fail "the first kept file changed"

# Nothing unsaved: nothing kept, nothing said.
start_plandrel
wait_window "$PID"
open_editor mouse
kill -s HUP "$PID"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC after SIGHUP"
[[ ! -e SetKolvo.def.unsaved-3 ]] || fail "kept edits that were none: $(cat -A SetKolvo.def.unsaved-3)"
! grep -q 保存されていない "$E2E_WORK/plandrel.2.log" || fail "said: $(cat "$E2E_WORK/plandrel.2.log")"
cmp -s SetKolvo.def original.def || fail "the definition file changed"
