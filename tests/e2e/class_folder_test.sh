#!/usr/bin/env bash
# The class folder option of the real program: a folder that cannot take the score file is told on standard
# error before the lesson starts; a relative one is taken from the folder the program starts in, and the
# lesson's file lands there (under tmux: sign in, F10 at the first item, end the program).
# Usage: class_folder_test.sh path/to/manyfold
set -euo pipefail

program=$(realpath "$1")
export LC_ALL=C
unset TMUX
work=$(mktemp -d)
socket="$work/tmux.socket"
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

readonly screen_top=2 screen_left=20
readonly session=folder
stderr_file="$work/stderr.txt"
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
ended() { test -s "$work/status.txt"; }

echo "folders that cannot take the score file"
touch "$work/a-file"
check_refused() {
  local expected_status=$1 expected_message=$2
  shift 2
  local status=0
  "$program" --terminal "$@" </dev/null >"$work/out.txt" 2>"$stderr_file" || status=$?
  [[ $status -eq $expected_status ]] || fail "$* gave status $status, expected $expected_status"
  grep -qF -- "$expected_message" "$stderr_file" || fail "$* said: $(cat "$stderr_file")"
}
check_refused 1 "manyfold: cannot save score files in $work/missing: No such file or directory" --folder "$work/missing"
check_refused 1 "manyfold: cannot save score files in $work/a-file: Not a directory" --folder="$work/a-file"
check_refused 2 "manyfold: --folder needs the folder to save the score file in" --folder
[[ -z "$(ls -A "$work" | grep -v -e a-file -e out.txt -e stderr.txt)" ]] || fail "something was left: $(ls -A "$work")"

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed (scripts/setup.sh installs it)"
  exit 77
fi
echo "a lesson saved into a relative class folder"
mkdir -p "$work/start" "$work/start/class"
tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$work/start" \
  "'$program' --terminal --folder class 2>'$stderr_file'; echo \$? >'$work/status.txt'; exec sleep 600"
begin_lesson 3 AL OPB
wait_until "the first item" shows "BEACH"
stop_and_end 1
[[ "$(cat "$work/status.txt")" == 0 ]] || fail "exit status $(cat "$work/status.txt")"
[[ "$(ls -A "$work/start/class")" == "BAL.KVX" ]] || fail "the class folder holds: $(ls -A "$work/start/class")"
[[ "$(ls -A "$work/start")" == "class" ]] || fail "the start folder holds: $(ls -A "$work/start")"
head -c 14 "$work/start/class/BAL.KVX" | grep -qx "BAL.KVX       " || fail "the file's header: $(head -c 60 "$work/start/class/BAL.KVX")"
echo "PASS"
