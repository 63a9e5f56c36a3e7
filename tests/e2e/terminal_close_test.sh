#!/usr/bin/env bash
# How the terminal's lesson closes from outside: two SIGTERMs a millisecond apart mid-lesson end the program
# as one does (status 0, the lesson saved, the terminal given back), run after run; and the end of input on
# standard input, without a hang-up signal, is a close like SIGHUP: the lesson is saved and the program ends.
# Usage: terminal_close_test.sh path/to/manyfold
set -euo pipefail

program=$(realpath "$1")
helper="$(dirname "${BASH_SOURCE[0]}")/pty_input.py"
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
trap 'exit 1' INT TERM HUP
export LC_ALL=C

readonly terminal_columns=80 terminal_rows=30
readonly screen_top=$(((terminal_rows - 25) / 2)) screen_left=$(((terminal_columns - 40) / 2))
readonly runs=20

session=""
run_folder=""
stderr_file=""
ended() { [[ -s "$run_folder/stty-after.txt" ]]; }

# Starts the program in a new session, its standard input redirected as `input` says ("" for the pane).
start_run() {
  session=$1 input=${2:-}
  run_folder="$work/$session"
  stderr_file="$run_folder/stderr.txt"
  mkdir -p "$run_folder"
  {
    echo "cd '$run_folder'"
    echo "stty -a > stty-before.txt"
    echo "bash -c 'echo \$\$ > pid.txt; exec \"\$0\" --terminal $input' '$program' 2> stderr.txt"
    echo "echo \$? > status.txt"
    echo "stty -a > stty-after.txt"
    echo "exec sleep 600"
  } >"$run_folder/run.sh"
  tmux_ new-session -d -s "$session" -x "$terminal_columns" -y "$terminal_rows" "bash --norc --noprofile '$run_folder/run.sh'"
}

expect_closed_and_saved() {
  wait_until "the program to end" ended
  diff "$run_folder/stty-before.txt" "$run_folder/stty-after.txt" >/dev/null || fail "the terminal's mode changed"
  local status
  status=$(cat "$run_folder/status.txt")
  [[ "$status" == 0 ]] || fail "$1: exit status $status, as for one SIGTERM it is 0"
  [[ -f "$run_folder/ABRENAX.KVX" ]] || fail "$1: no score file; the folder holds: $(ls "$run_folder" | tr '\n' ' ')"
}

echo "run: two SIGTERMs a millisecond apart mid-lesson, $runs times"
for run in $(seq "$runs"); do
  start_run "terminate-twice-$run"
  reach_title
  sign_in
  pid=$(cat "$run_folder/pid.txt")
  kill -TERM "$pid"
  sleep 0.001
  kill -TERM "$pid" 2>/dev/null || true  # the program may have ended already
  expect_closed_and_saved "run $run"
  tmux_ kill-session -t "$session"
done
echo "ok: $runs runs, each ended with status 0 and the lesson saved"

echo "run: the end of input on standard input closes the lesson"
fifo="$work/keys.fifo"
mkfifo "$fifo"
python3 "$helper" "$fifo" "$work/input-terminal" &
wait_for_input_terminal() { [[ -s "$work/input-terminal" ]]; }
wait_until "the input terminal" wait_for_input_terminal
start_run end-of-input "< $(cat "$work/input-terminal")"
# Opened after tmux has started its server, so that only this shell holds the keys' way in.
exec 5>"$fifo"
wait_until "the caps-lock notice" shows_at 11 1 "CAPS LOCK ON, THEN PRESS ANY KEY."
printf 'q' >&5
wait_until "the title screen" shows_at 21 2 "PRESS S TO START THE LESSON"
printf 'S' >&5
wait_until "the login name" shows "FOR EXAMPLE: BRENAX.03"
printf 'BRENAX.03\r' >&5
wait_until "the class section" shows "(OPA, OPB ...)"
printf 'OPA\r' >&5
wait_until "the instructions" shows "PRESS C TO CONTINUE."
exec 5>&-  # the helper closes the input terminal: the program reads the end of its input
expect_closed_and_saved "the end of input"
wait
echo "ok: the end of input saved the lesson and ended the program"

echo "PASS"
