#!/usr/bin/env bash
# A double-click on the clock opens the schedule editor; a line made there
# with the keyboard and saved with 保存 is written as designed: code page 932,
# CR LF, the fixed columns. The About box opens from the Help menu and closes
# again; 参照 chooses a program by a Japanese name in the system's file
# dialog; the program then ends with exit code 0.
source "$(dirname "$0")/lib.sh"

start_x
start_wineserver
# 2026-12-16, forty seconds before 10:05: time enough to open the editor,
# edit and save within 10:04.
fake_clock_at "2026-12-16 10:04:20"
start_plandrel "${FAKE_ENV[@]}"
wait_window 時計
clock=$WIN

xdotool mousemove --window "$clock" 95 50 click --repeat 2 --delay 80 1
wait_window 実行詳細設定 20
editor=$WIN
sleep 1
screenshot editor

# Keyboard only, along the tab order (追加 has the focus when the editor
# opens): nine steps to the file name, which adds a line made from the reset
# fields (today, this minute, every day); three back to the minute's spin bar,
# whose up arrow makes it the next minute; five on to 保存.
program=$(winpath "$E2E_WORK/edited.exe")
xdotool key --delay 50 $(printf 'Tab %.0s' $(seq 9))
xdotool type --delay 30 "$program"
xdotool key --delay 50 shift+Tab shift+Tab shift+Tab Up
xdotool key --delay 50 Tab Tab Tab Tab Tab space

saved() { [[ -s SetKolvo.def ]]; }
poll_until 10 saved || fail "nothing saved"
expected=$(def_line 26/12/16 26/12/16 10:05 every "$program" | od -An -tx1)
actual=$(od -An -tx1 SetKolvo.def)
[[ $actual == "$expected" ]] || fail "saved: $(cat -A SetKolvo.def)"
screenshot editor-saved

# The Help menu from the keyboard: F10 opens the menu bar, Down its first
# menu, Enter takes its only item.
xdotool key --delay 100 F10 Down Return
wait_window バージョン情報 20
about=$WIN
sleep 1
screenshot about
screenshot_window about-box "$about"
# OK has the focus: Enter closes the box.
xdotool key Return
poll_until 10 eval '[[ -z $(windows_named バージョン情報) ]]' || fail "the About box did not close"
[[ $(windows_named 実行詳細設定) == "$editor" ]] || fail "closing the About box closed the editor"

# 参照 opens the system's file dialog; the program chosen there, by a
# Japanese name, replaces the selected line's and is saved in code page 932.
cp "$E2E_STAMP" 選んだ.exe
chosen=$(winpath "$E2E_WORK/選んだ.exe")
read -r _ _ width height <<<"$(window_frame "$editor")"
border=$(((width - 723) / 2))
top=$((height - border - 474))
# The saved line, clicked in the list, is the one the chosen name goes to.
xdotool mousemove --window "$editor" $((border + 60)) $((top + 200)) click 1
sleep 0.5
xdotool mousemove --window "$editor" $((border + 677)) $((top + 140)) click 1
dialogs() { xdotool search --all --onlyvisible --name '.' 2>/dev/null | grep -vxF -e "$editor" -e "$clock" || true; }
poll_until 20 eval '[[ -n $(dialogs) ]]' || fail "参照 opened no dialog"
sleep 1
screenshot_window file-dialog "$(dialogs | head -n1)"
# The dialog opens with the focus in its file name.
xdotool type --delay 30 "$chosen"
xdotool key Return
poll_until 10 eval '[[ -z $(dialogs) ]]' || fail "the file dialog stayed open"
rm SetKolvo.def
xdotool mousemove --window "$editor" $((border + 597)) $((top + 20)) click 1
poll_until 10 saved || fail "nothing saved after the file dialog"
expected=$(def_line 26/12/16 26/12/16 10:05 every "$chosen" | od -An -tx1)
actual=$(od -An -tx1 SetKolvo.def)
[[ $actual == "$expected" ]] || fail "saved after the file dialog: $(cat -A SetKolvo.def)"

xdotool key alt+F4
poll_until 10 eval '[[ -z $(windows_named 実行詳細設定) ]]' || fail "the editor did not close"
alive "$PID" || fail "closing the editor ended the program"
"$E2E_WINE" taskkill /im plandrel.exe >/dev/null
wait_exit "$PID" 30
[[ $RC -eq 0 ]] || fail "exit code $RC"
