#!/usr/bin/env bash
# --version, --help and --check answer on the output they are given, with the
# Linux exit codes, before any window or the single-instance guard: also while
# a clock runs. --check reads a definition file with a Japanese name. The
# console companion plandrel.com gives the same answers.
source "$(dirname "$0")/lib.sh"

start_x
start_wineserver
# 2026-12-16 10:00 for every run: a Wednesday.
fake_clock_at "2026-12-16 10:00:00"
run() { env "${FAKE_ENV[@]}" "$E2E_WINE" "$E2E_PLANDREL" "$@" </dev/null 2>"$E2E_WORK/stderr" | tr -d '\r'; }

[[ $(run --version) == "Plandrel 1.02" ]] || fail "--version said: $(run --version)"
run --help | grep -q '^使い方: plandrel' || fail "--help said: $(run --help)"
status=0
run --frobnicate >/dev/null || status=$?
[[ $status -eq 2 ]] || fail "an unknown option ended with $status"
grep -q "不明なオプション '--frobnicate'" "$E2E_WORK/stderr" || fail "unknown option: $(cat "$E2E_WORK/stderr")"

# The console companion beside the program, which the shells wait for: the
# same answers and exit codes, relayed from plandrel.exe.
companion=${E2E_PLANDREL%.exe}.com
[[ -f $companion ]] || fail "no plandrel.com beside $E2E_PLANDREL"
com() { env "${FAKE_ENV[@]}" "$E2E_WINE" "$companion" "$@" </dev/null 2>"$E2E_WORK/stderr" | tr -d '\r'; }
[[ $(com --version) == "Plandrel 1.02" ]] || fail "plandrel.com --version said: $(com --version)"
status=0
com --frobnicate >/dev/null || status=$?
[[ $status -eq 2 ]] || fail "plandrel.com: an unknown option ended with $status"
grep -q "不明なオプション '--frobnicate'" "$E2E_WORK/stderr" || fail "plandrel.com: $(cat "$E2E_WORK/stderr")"

# Without arguments the companion starts the clock and returns at once.
"$E2E_WINE" "$companion" </dev/null || fail "plandrel.com without arguments ended with $?"
wait_window 時計
# 2026-12-16 is a Wednesday: a line every day at 10:05 starts, a line whose
# period is over never does (exit status 1).
{
  def_line 26/01/01 26/12/31 10:05 every 'C:\Windows\notepad.exe'
  def_line 25/01/01 25/01/31 10:05 every 'C:\Windows\notepad.exe'
} >予定.def
status=0
output=$(run --check "$(winpath "$E2E_WORK/予定.def")") || status=$?
note "--check said: ${output//$'\n'/ | }"
[[ $output == *"2026-12-16 10:05"* ]] || fail "--check did not name today's start: $output"
[[ $status -eq 1 ]] || fail "--check ended with $status: $output $(cat "$E2E_WORK/stderr")"
[[ $(grep -c . <<<"$output") -ge 2 ]] || fail "--check printed: $output"
status=0
run --check "$(winpath "$E2E_WORK/ない.def")" >/dev/null || status=$?
[[ $status -eq 2 ]] || fail "--check of a missing file ended with $status"
[[ -n $(windows_named 時計) ]] || fail "the clock ended"
