#!/usr/bin/env bash
# --version, --help and --check answer on the output they are given, with the
# Linux exit codes, before any window or the single-instance guard: also while
# a clock runs. --check reads a definition file with a Japanese name.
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

start_plandrel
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
alive "$PID" || fail "the clock ended"
