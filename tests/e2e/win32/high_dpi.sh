#!/usr/bin/env bash
# At 150 % (144 DPI) the windows keep their designed layout, scaled: the
# clock 時計 at 0, 975 with a client area of 285 x 93, the editor with one of
# 1085 wide. Runs in a prefix of its own, copied from the shared one, since
# the DPI is a setting of the whole prefix.
source "$(dirname "$0")/lib.sh"

start_x 1600x1200
ensure_prefix
cp -a "$WINEPREFIX" "$E2E_WORK/prefix"
export WINEPREFIX=$E2E_WORK/prefix
"$E2E_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f \
  >/dev/null 2>&1 || fail "could not set the prefix's DPI"
wineserver -w
start_wineserver
start_plandrel
wait_window 時計
clock=$WIN
expect_clock_at 0 975 285 93
sleep 1
screenshot high-dpi-clock

xdotool mousemove --window "$clock" 140 80 click --repeat 2 --delay 80 1
wait_window 実行詳細設定 20
read -r x y width height <<<"$(window_frame "$WIN")"
note "editor window at $x,$y, $width x $height"
((width == 1085 + 2 * BORDER || width == 1084 + 2 * BORDER)) || fail "editor window $width wide"
((height > 711 + 2 * BORDER && height <= 711 + 2 * BORDER + 90)) || fail "editor window $height high"
sleep 1
screenshot high-dpi-editor
