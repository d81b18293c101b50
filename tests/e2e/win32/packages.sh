#!/usr/bin/env bash
# What a Windows user downloads. The zip holds the program, its console
# companion, README.txt and LICENSE.txt, texts with Windows line ends, and
# its program runs. The installer, run silently for the user alone in a Wine
# prefix of this test's own: the program and its shortcuts land in the
# user's profile only, the uninstall entry carries the name, version,
# publisher, size and icon, both shortcuts start the clock in the profile
# folder, the uninstaller refuses while the clock runs, and afterwards
# nothing it installed is left while the user's SetKolvo.def is.
#
# Arguments: PLANDREL-EXE STAMP-EXE PREFIX-HOME ZIP SETUP LICENSE VERSION
source "$(dirname "$0")/lib.sh"
zip=${4:?} setup=${5:?} license=${6:?} version=${7:?}

# A text as Windows' Notepad reads it, back into the Unix form.
unix_text() { sed -e '1s/^\xef\xbb\xbf//' -e 's/\r$//' "$1"; }
crlf_only() { ! LC_ALL=C grep -q $'[^\r]$\|^$' "$1"; }

note "the zip"
listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[[ $listed == "LICENSE.txt README.txt plandrel.com plandrel.exe " ]] || fail "the zip holds: $listed"
unzip -q "$zip" -d "$E2E_WORK/zip"
for text in README.txt LICENSE.txt; do
  crlf_only "$E2E_WORK/zip/$text" || fail "$text has a line without CR LF"
done
diff <(unix_text "$E2E_WORK/zip/LICENSE.txt") "$license" || fail "LICENSE.txt is not the licence"
for words in "Plandrel $version" '%USERPROFILE%\SetKolvo.def' 'shell:startup' 'Start in'; do
  grep -qF "$words" "$E2E_WORK/zip/README.txt" || fail "README.txt never says $words"
done

# A prefix of this test's own, copied from the shared one: what the
# installer does to it must not reach the other tests. Wine makes no menu
# entries of this machine's own for the shortcuts.
ensure_prefix
cp -a "$WINEPREFIX" "$E2E_WORK/prefix"
export WINEPREFIX=$E2E_WORK/prefix
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
start_x
# One Wine server for the whole test: waiting for it to end after each step
# would cost seconds a time.
wineserver -p
wine_run() { "$E2E_WINE" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

said=$(wine_run "$(winpath "$E2E_WORK/zip/plandrel.exe")" --version)
[[ $said == "Plandrel $version" ]] || fail "the zip's program said: $said"

profile_win=$(wine_run cmd /c echo %USERPROFILE%)
profile=$(wine_run winepath -u "$profile_win")
[[ -d $profile ]] || fail "no profile folder $profile ($profile_win)"
profile=$(cd "$profile" && pwd -P)
drive_c=$WINEPREFIX/drive_c
# Every file and folder of drive C:, but the temporary folders, where the
# installer and the uninstaller unpack themselves.
files_of_c() { find "$drive_c" -path '*/Temp' -prune -o -print | sed "s|^$drive_c||" | sort; }
files_of_c >"$E2E_WORK/before"

# Whether a program of this name runs in this test's prefix (other tests may
# run theirs beside it).
runs_here() {
  local pid
  for pid in $(pgrep -f "$1"); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
# end_clock: the clock ended as the task manager ends a program.
end_clock() {
  wine_run taskkill /im plandrel.exe /f >/dev/null
  poll_until 30 eval '! runs_here "plandrel\.exe"' || fail "the clock did not end"
}

note "the installer"
wine_run "$(winpath "$setup")" /S /AUTOSTART
files_of_c >"$E2E_WORK/installed"
added=$(comm -13 "$E2E_WORK/before" "$E2E_WORK/installed")
removed=$(comm -23 "$E2E_WORK/before" "$E2E_WORK/installed")
[[ -z $removed ]] || fail "the installer removed: $removed"
profile_c=${profile#"$drive_c"}
outside=$(grep -v "^$profile_c/" <<<"$added" || true)
[[ -z $outside ]] || fail "the installer wrote outside the user's profile: $outside"
programs=$profile_c/AppData/Local/Programs/Plandrel
start_menu=$profile_c/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
for path in "$programs/plandrel.exe" "$programs/plandrel.com" "$programs/README.txt" \
  "$programs/LICENSE.txt" "$programs/uninstall.exe" "$start_menu/Plandrel.lnk" \
  "$start_menu/StartUp/Plandrel.lnk"; do
  grep -qxF "$path" <<<"$added" || fail "the installer made no $path; it added: $added"
done
cmp -s "$drive_c$programs/plandrel.exe" "$E2E_WORK/zip/plandrel.exe" ||
  fail "the installed program is not the zip's"

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plandrel'
wine_run reg query "$key" >"$E2E_WORK/entry" || fail "no uninstall entry $key"
value() { awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }' "$E2E_WORK/entry"; }
installed_win=$(value InstallLocation)
[[ $(cd "$(wine_run winepath -u "$installed_win")" && pwd -P) == "$drive_c$programs" ]] ||
  fail "InstallLocation is $installed_win"
while read -r name wanted; do
  [[ $(value "$name") == "$wanted" ]] || fail "$name is '$(value "$name")', not '$wanted': $(cat "$E2E_WORK/entry")"
done <<EOT
DisplayName Plandrel
DisplayVersion $version
Publisher Plandrel developers
DisplayIcon $installed_win\\plandrel.exe,0
UninstallString "$installed_win\\uninstall.exe"
QuietUninstallString "$installed_win\\uninstall.exe" /S
NoModify 0x1
NoRepair 0x1
EOT
size=$(($(value EstimatedSize)))
((size >= $(du -k --apparent-size "$drive_c$programs/plandrel.exe" | cut -f1))) ||
  fail "EstimatedSize is $size KiB"

# Each shortcut starts the clock, which makes its empty schedule in the
# folder it starts in: the user's profile, not the program's folder.
for link in 'Start Menu\Programs\Plandrel.lnk' 'Start Menu\Programs\StartUp\Plandrel.lnk'; do
  note "starting $link"
  rm -f "$profile/SetKolvo.def"
  wine_run start "$profile_win\\AppData\\Roaming\\Microsoft\\Windows\\$link"
  wait_window 時計
  poll_until 20 test -e "$profile/SetKolvo.def" || fail "$link made no $profile/SetKolvo.def"
  [[ ! -e $drive_c$programs/SetKolvo.def ]] || fail "$link started the clock in the program's folder"
  [[ $link == *StartUp* ]] && break
  end_clock
done
said=$(wine_run "$installed_win\\plandrel.exe" --version)
[[ $said == "Plandrel $version" ]] || fail "the installed program said: $said"

# The uninstaller runs a copy of itself from the temporary folder and ends;
# the copy does the work.
quiet_uninstall() {
  wine_run "$installed_win\\uninstall.exe" /S
  poll_until 60 eval '! runs_here "Un\.exe"' || fail "the uninstaller did not end"
}

# The clock holds its program open: the uninstaller leaves everything.
note "uninstalling beside a running clock"
quiet_uninstall
[[ -e $drive_c$programs/plandrel.exe ]] || fail "the uninstaller removed the running program"
wine_run reg query "$key" >/dev/null || fail "the uninstaller removed the entry of a running program"
end_clock

note "uninstalling"
def_line 26/01/01 26/12/31 10:05 every 'C:\Windows\notepad.exe' >"$profile/SetKolvo.def"
cp "$profile/SetKolvo.def" "$E2E_WORK/schedule"
quiet_uninstall
wine_run reg query "$key" >/dev/null && fail "the uninstall entry is still there"
files_of_c >"$E2E_WORK/after"
left=$(comm -13 "$E2E_WORK/before" "$E2E_WORK/after")
[[ $left == "$profile_c/SetKolvo.def" ]] || fail "after the uninstall, besides the schedule: $left"
cmp -s "$profile/SetKolvo.def" "$E2E_WORK/schedule" || fail "the uninstaller changed SetKolvo.def"
note "the zip and the installer are sound"
