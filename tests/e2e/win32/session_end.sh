#!/usr/bin/env bash
# The end of the Windows session (WM_QUERYENDSESSION, then WM_ENDSESSION) ends
# the program through its normal close, with exit code 0; an editor with
# unsaved changes first asks 変更を保存しますか?, and キャンセル keeps the
# session, and the program, going.
source "$(dirname "$0")/lib.sh"

start_x
start_wineserver
start_plandrel
wait_window 時計
clock=$WIN

# An unsaved change: a file name typed into a new editor.
xdotool mousemove --window "$clock" 95 50 click --repeat 2 --delay 80 1
wait_window 実行詳細設定 20
# Keys go to the editor once it has taken the focus.
sleep 1
xdotool key --delay 50 $(printf 'Tab %.0s' $(seq 9))
xdotool type --delay 30 'C:\x.exe'

"$E2E_WINE" wineboot --end-session >"$E2E_WORK/wineboot.log" 2>&1 &
ending=$!
wait_window Plandrel 20
sleep 1
screenshot ask-to-save
screenshot_window ask-to-save-box "$WIN"
# The question's buttons: はい (focused), いいえ, キャンセル; Escape is キャンセル.
xdotool key Escape
wait "$ending" || true
poll_until 10 eval '[[ -z $(windows_named Plandrel) ]]' || fail "the question stayed"
alive "$PID" || fail "the program ended although the end was cancelled"
[[ -n $(windows_named 実行詳細設定) ]] || fail "the editor closed although the end was cancelled"

# Asked again, the user lets the change go: the session and the program end.
"$E2E_WINE" wineboot --end-session >"$E2E_WORK/wineboot.log" 2>&1 &
ending=$!
wait_window Plandrel 20
xdotool key Tab Return
wait "$ending" || true
wait_exit "$PID" 30
[[ $RC -eq 0 ]] || fail "exit code $RC at the end of the session"
