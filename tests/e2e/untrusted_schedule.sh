#!/usr/bin/env bash
# A schedule that someone else could have written runs nothing: the clock
# refuses it with one line in the start log (its error box is the one of a
# file it may not open), and --check gives the reason. Nor does a relative
# program name start from a folder anyone may write. A clock in a folder of
# the user's own, started last, shows that the minute has come for all.
source "$(dirname "$0")/lib.sh"

unset DISPLAY WAYLAND_DISPLAY
faked_clock "2026-12-16 10:04:57"
make_marker "$E2E_WORK/planted.sh"
planted_line() { def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/planted.sh"; }

# check ARGS...: runs the check at the faked time; OUT, ERR and RC.
check() {
  RC=0
  env "${FAKE_ENV[@]}" "$E2E_PLANDREL" "$@" >"$E2E_WORK/out" 2>"$E2E_WORK/err" </dev/null || RC=$?
  OUT=$(cat "$E2E_WORK/out")
  ERR=$(cat "$E2E_WORK/err")
}

# Folder, how the schedule there was planted, and why it is refused.
cases=(open-file)
mkdir open-file
planted_line >open-file/SetKolvo.def
chmod 666 open-file/SetKolvo.def
declare -A why=([open-file]=だれでも書き込めるファイルです)

if [[ $(id -u) -eq 0 ]]; then
  # Another user's schedule, and another user's link to the user's own
  # schedule, in a folder anyone may write.
  cases+=(others-file others-link)
  mkdir -m 1777 others-file others-link
  planted_line >others-file/SetKolvo.def
  chown nobody others-file/SetKolvo.def
  why[others-file]=だれでも書き込めるフォルダにある、他のユーザーのファイルです
  mkdir private
  planted_line >private/SetKolvo.def
  ln -s "$E2E_WORK/private/SetKolvo.def" others-link/SetKolvo.def
  chown -h nobody others-link/SetKolvo.def
  why[others-link]=他のユーザーのシンボリックリンクです
else
  note "not root: no file of another user's can be made"
fi

for c in "${cases[@]}"; do
  cd "$E2E_WORK/$c"
  check --check
  [[ $RC -eq 2 && -z $OUT && $ERR == "plandrel: $E2E_WORK/$c/SetKolvo.def: ${why[$c]}" ]] ||
    fail "--check in $c: status $RC, stdout '$OUT', stderr '$ERR'"
  mkdir -m 700 "$E2E_WORK/runtime-$c"
  start_plandrel "${FAKE_ENV[@]}" "XDG_RUNTIME_DIR=$E2E_WORK/runtime-$c"
done

# Relative names in a folder anyone may write: the schedule is the user's
# own, its full names start, its relative ones do not.
mkdir -m 1777 "$E2E_WORK/open-folder"
cd "$E2E_WORK/open-folder"
make_marker "$E2E_WORK/open-folder/relative.sh"
make_marker "$E2E_WORK/control.sh"
{
  def_line 26/12/16 26/12/16 10:05 every relative.sh
  def_line 26/12/16 26/12/16 10:05 every ./relative.sh
  def_line 26/12/16 26/12/16 10:05 every "$E2E_WORK/control.sh"
} >SetKolvo.def
relative_why=だれでも書き込めるフォルダでは、相対パスのプログラムを起動しません
check --check
[[ $RC -eq 1 && $OUT == "1: $relative_why
2: $relative_why
3: 2026-12-16 10:05 $E2E_WORK/control.sh"* ]] || fail "--check in open-folder: status $RC, '$OUT' '$ERR'"
start_plandrel "${FAKE_ENV[@]}"
control_log=$E2E_WORK/plandrel.$((${#E2E_PIDS[@]} - 1)).log

poll_until 15 launched control.sh || fail "the control did not start by 10:05:12"
poll_until 10 no_started_process_left || fail "started programs still running"
[[ $(launch_count) -eq 1 ]] || fail "started besides the control: $(grep -v '^control.sh ' launches)"
for i in "${!cases[@]}"; do
  c=${cases[$i]}
  log=$E2E_WORK/plandrel.$i.log
  [[ $(grep -c ' 行目 \|使いません' "$log") -eq 1 ]] || fail "$c: not one refusal: $(cat "$log")"
  grep -q "^2026-12-16 10:04:5[7-9] $E2E_WORK/$c/SetKolvo.def: 使いません: ${why[$c]}$" "$log" ||
    fail "$c: the log says: $(cat "$log")"
  alive "${E2E_PIDS[$i]}" || fail "$c: the clock ended"
done
for name in relative.sh ./relative.sh; do
  grep -q "^2026-12-16 10:05:0[0-9] [12] 行目 $name: 起動できません: $relative_why$" "$control_log" ||
    fail "no refusal of $name: $(cat "$control_log")"
done
