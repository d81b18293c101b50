#!/usr/bin/env bash
# A double-click on the clock opens the schedule editor; a second one while
# it is open opens nothing more. A line made in the editor with the keyboard
# and saved for the next minute starts its program at that minute, and the
# clock goes on after the editor is closed.
source "$(dirname "$0")/lib.sh"

start_x
# 20 s before 10:05: time enough to open the editor, edit and save.
faked_clock "2026-12-16 10:04:40"
make_marker "$E2E_WORK/edited.sh"
start_plandrel "${FAKE_ENV[@]}"
wait_window "$PID"
clock=$WIN

editors() { xdotool search --all --onlyvisible --pid "$PID" --name '^実行詳細設定$' 2>/dev/null || true; }
editor_shown() { [[ -n $(editors) ]]; }
xdotool mousemove --window "$clock" 95 30 click --repeat 2 --delay 80 1
poll_until 20 editor_shown || fail "no editor after a double-click on the clock"
editor=$(editors)
[[ $(wc -l <<<"$editor") -eq 1 ]] || fail "more than one editor: $editor"
# The clock takes no input while the editor is open.
xdotool mousemove --window "$clock" 95 30 click --repeat 2 --delay 80 1

# Keyboard only, along the tab order (追加 has the focus when the editor
# opens): nine steps to the file name, which adds a line made from the reset
# fields (today, this minute, every day); three back to the minute's spin bar,
# whose up arrow makes it the next minute; five on to 保存.
xdotool windowfocus --sync "$editor"
xdotool key --delay 30 $(printf 'Tab %.0s' $(seq 9))
xdotool type --delay 30 "$E2E_WORK/edited.sh"
xdotool key --delay 30 shift+Tab shift+Tab shift+Tab Up
xdotool key --delay 30 Tab Tab Tab Tab Tab space

saved() { [[ -s SetKolvo.def ]]; }
poll_until 10 saved || fail "nothing saved"
expected=$(def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/edited.sh" | od -An -tx1)
actual=$(od -An -tx1 SetKolvo.def)
[[ $actual == "$expected" ]] || fail "saved: $(cat -A SetKolvo.def)"
[[ $(editors) == "$editor" ]] || fail "editors after the second double-click: $(editors)"

poll_until 30 launched edited.sh || fail "the saved line did not start its program at 10:05"

close_window "$editor"
poll_until 10 eval '! editor_shown' || fail "the editor did not close"
alive "$PID" || fail "closing the editor ended the program"
[[ $(clock_windows "$PID") == "$clock" ]] || fail "the clock window is gone"
close_window "$clock"
wait_exit "$PID" 15
[[ $RC -eq 0 ]] || fail "exit code $RC"
