#!/usr/bin/env bash
# plandrel --check: one line per line of the definition file with its next
# start or the reason it never starts, then the totals; exit status 0, 1 or
# 2. It needs no display, starts nothing and is not refused while a clock
# runs. --help and --version answer on the terminal; anything else is
# refused with status 2.
source "$(dirname "$0")/lib.sh"

unset DISPLAY WAYLAND_DISPLAY
# 2026-12-16 is a Wednesday.
faked_clock "2026-12-16 10:04:30"

make_marker "$E2E_WORK/ok.sh"
make_marker "$E2E_WORK/起動.sh"
printf 'notes\n' >"$E2E_WORK/notes.txt"
{
  def_line 26/12/01 27/12/31 10:05 every "$E2E_WORK/ok.sh"
  def_line 26/12/01 27/12/31 09:00 mon ok.sh
  def_line 27/01/01 27/12/31 08:00 every "$E2E_WORK/起動.sh"
  def_line 26/12/01 27/12/31 10:05 every "$E2E_WORK/missing.sh"
  def_line 26/12/01 27/12/31 10:05 every 'C:\Tools\x.exe'
  def_line 26/12/01 27/12/31 10:05 every notes.txt
  def_line '26/ 3/15' 27/12/31 10:05 every ok.sh
  def_line 25/01/01 26/12/15 10:05 every ok.sh
} >SetKolvo.def

# A clock runs (in a folder of its own) and holds the single-instance guard:
# a second clock is refused, the check is not. Its first tick starts
# clock.sh, which shows that it has come so far. Its schedule ends its lines
# in LF alone, as editors on this system write them.
mkdir clock
make_marker "$E2E_WORK/clock.sh"
{
  def_line 26/12/16 26/12/16 23:00 every "$E2E_WORK/ok.sh"
  def_line 26/12/16 26/12/16 10:04 every "$E2E_WORK/clock.sh"
} | tr -d '\r' >clock/SetKolvo.def
cd clock
start_plandrel "${FAKE_ENV[@]}"
clock=$PID
poll_until 15 launched clock.sh || fail "the clock did not start its program"
start_plandrel "${FAKE_ENV[@]}"
wait_exit "$PID" 20
[[ $RC -eq 0 ]] || fail "the refused second clock ended with $RC"
alive "$clock" || fail "the first clock ended"
cd ..

# check ARGS...: runs the check at the faked time; OUT, ERR and RC.
check() {
  RC=0
  env "${FAKE_ENV[@]}" "$E2E_PLANDREL" "$@" >"$E2E_WORK/out" 2>"$E2E_WORK/err" </dev/null || RC=$?
  OUT=$(cat "$E2E_WORK/out")
  ERR=$(cat "$E2E_WORK/err")
}

check --check
expected="1: 2026-12-16 10:05 $E2E_WORK/ok.sh
2: 2026-12-21 09:00 ok.sh
3: 2027-01-01 08:00 $E2E_WORK/起動.sh
4: プログラムがありません
5: ドライブ名 C: で始まる、別のシステムの名前です
6: このユーザーには実行が許されていません
7: 開始日: '26 315' は整数ではありません
8: 期間が終わっています
計 8 行: 起動する 3 行、起動しない 5 行"
[[ $OUT == "$expected" ]] || fail "check said:
$OUT
expected:
$expected"
[[ $RC -eq 1 ]] || fail "exit status $RC with lines that cannot start, expected 1"
[[ -z $ERR ]] || fail "the check wrote to stderr: $ERR"
[[ $(launch_count) -eq 1 ]] || fail "the check started a program: $(cat launches)"

# Another file by its name; every line can start.
mkdir other
def_line 26/12/16 26/12/16 23:59 wed "$E2E_WORK/ok.sh" >other/good.def
check --check other/good.def
[[ $OUT == "1: 2026-12-16 23:59 $E2E_WORK/ok.sh
計 1 行: 起動する 1 行、起動しない 0 行" ]] || fail "check of good.def said: $OUT"
[[ $RC -eq 0 ]] || fail "exit status $RC when every line can start"

# The clock's LF schedule reads the same to the check: two lines, the second
# one's only minute (10:04) now past.
check --check clock/SetKolvo.def
[[ $OUT == "1: 2026-12-16 23:00 $E2E_WORK/ok.sh
2: 期間が終わっています
計 2 行: 起動する 1 行、起動しない 1 行" ]] || fail "check of the LF schedule said: $OUT"

# Scripts written on Windows: a CR anywhere in the #! line keeps them from
# running, whether it ends the interpreter's name or its argument.
printf '#!/bin/sh\r\nexit 0\r\n' >"$E2E_WORK/name.sh"
printf '#!/bin/sh -e\r\nexit 0\r\n' >"$E2E_WORK/option.sh"
printf '#!/usr/bin/env sh\r\nexit 0\r\n' >"$E2E_WORK/env.sh"
chmod +x "$E2E_WORK/name.sh" "$E2E_WORK/option.sh" "$E2E_WORK/env.sh"
for script in name option env; do
  ! "$E2E_WORK/$script.sh" 2>/dev/null || fail "$script.sh runs after all"
done
{
  def_line 26/12/01 27/12/31 10:05 every "$E2E_WORK/name.sh"
  def_line 26/12/01 27/12/31 10:05 every "$E2E_WORK/option.sh"
  def_line 26/12/01 27/12/31 10:05 every "$E2E_WORK/env.sh"
} >other/windows.def
check --check other/windows.def
[[ $OUT == "1: #! 行が CR LF で終わっています（CR までがプログラム名になります）
2: #! 行が CR LF で終わっています（CR までが引数になります）
3: #! 行が CR LF で終わっています（CR までが引数になります）
計 3 行: 起動する 0 行、起動しない 3 行" && $RC -eq 1 ]] || fail "check of Windows scripts said ($RC): $OUT"

# Lines past the hundredth are told in one line.
for ((i = 0; i < 150; ++i)); do
  def_line 26/12/16 26/12/16 23:59 wed "$E2E_WORK/ok.sh"
done >other/long.def
check --check other/long.def
[[ $(wc -l <<<"$OUT") -eq 102 && $(tail -n 2 <<<"$OUT") == "101-150: 100 行目より後の行は読み込まれません
計 150 行: 起動する 100 行、起動しない 50 行" ]] || fail "check of 150 lines ended: $(tail -n 3 <<<"$OUT")"

# More than the editor would open is refused at once, however little of it
# takes room on disk.
def_line 26/12/16 26/12/16 23:59 wed "$E2E_WORK/ok.sh" >other/huge.def
truncate -s 1T other/huge.def
check --check other/huge.def
[[ $RC -eq 2 && -z $OUT &&
  $ERR == "plandrel: other/huge.def: ﾌｧｲﾙ other/huge.def は大きすぎて開けません (64 MB まで)" ]] ||
  fail "check of 1 TB: status $RC, stderr '$ERR'"

# A save's rewrite in place (of a hard-linked file) that was cut short: the
# check first finishes it from the complete copy beside the file.
printf '26/12/16  26/1' >other/torn.def
ln other/torn.def other/torn-link.def
cp other/good.def other/.torn.def.rewrite
check --check other/torn.def
[[ $OUT == "1: 2026-12-16 23:59 $E2E_WORK/ok.sh
計 1 行: 起動する 1 行、起動しない 0 行" ]] || fail "check of a torn file said: $OUT"
cmp -s other/torn-link.def other/good.def || fail "the check did not finish the rewrite"
[[ ! -e other/.torn.def.rewrite ]] || fail "the finished rewrite's copy is still there"

# A file that cannot be read: the platform's message, status 2, nothing made.
cd other
check --check
[[ $RC -eq 2 ]] || fail "exit status $RC for a missing file, expected 2"
[[ $ERR == "plandrel: $E2E_WORK/other/SetKolvo.def: ﾌｧｲﾙが見つかりません" ]] || fail "stderr: $ERR"
[[ -z $OUT ]] || fail "stdout for a missing file: $OUT"
[[ ! -e SetKolvo.def ]] || fail "the check created the definition file"
cd ..

check --version
[[ $RC -eq 0 && $OUT == "Plandrel 1.02" && -z $ERR ]] || fail "--version: $RC '$OUT' '$ERR'"
check --help
[[ $RC -eq 0 && $OUT == *"--check [FILE]"* && -z $ERR ]] || fail "--help: $RC '$OUT' '$ERR'"
for args in --bogus "--check a b" "--version x" stray; do
  # shellcheck disable=SC2086 # the words are meant to split
  check $args
  [[ $RC -eq 2 && -z $OUT && $(wc -l <<<"$ERR") -eq 1 && $ERR == plandrel:* ]] ||
    fail "'$args': status $RC, stdout '$OUT', stderr '$ERR'"
done
alive "$clock" || fail "the clock ended"
