#!/usr/bin/env bash
# The real program in a terminal, where a lesson used to be lost: a flood of 100,000 keys (memory stays flat,
# 15 keys wait), a limit on file size (SIGXFSZ), and the lesson's folder removed and made again. Runs
# `manyfold --terminal` under tmux, each run in its own session with its own lesson folder.
# Usage: robustness_test.sh path/to/manyfold
set -euo pipefail

program=$(realpath "$1")
if ! command -v tmux >/dev/null 2>&1 || ! command -v prlimit >/dev/null 2>&1; then
  echo "SKIP: tmux or prlimit is not installed (scripts/setup.sh installs them)"
  exit 77
fi
export LC_ALL=C

unset TMUX
work=$(mktemp -d)
socket="$work/tmux.socket"  # a server of our own, gone with the folder
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The terminal is 80x30, so the 40x25 screen stands 2 rows down and 20 columns in.
readonly screen_top=2 screen_left=20

session=""
run_folder=""  # the run's own files: its script, status, standard error, process id
lesson=""      # the program's working folder, where the score file goes
stderr_file=""
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"

# Starts the program in a new session, in a lesson folder of its own; `limit` is a file-size limit for ulimit
# -f (or "unlimited"), and settings after it go into the program's environment. Standard error goes through
# a pipe, which no file-size limit touches.
start_run() {
  session=$1
  local limit=$2
  shift 2
  run_folder="$work/$session"
  lesson="$run_folder/lesson"
  stderr_file="$run_folder/stderr.txt"
  mkdir -p "$lesson"
  lesson=$(realpath "$lesson")  # as the program names it
  {
    echo "cd '$lesson'"
    echo "(echo \$BASHPID > '$run_folder/pid.txt'; ulimit -S -f $limit; exec env $* '$program' --terminal) 2> >(cat > '$stderr_file')"
    echo "echo \$? > '$run_folder/status.txt'"
    echo "exec sleep 600"
  } >"$run_folder/run.sh"
  tmux_ new-session -d -s "$session" -x 80 -y 30 "bash --norc --noprofile '$run_folder/run.sh'"
}

program_pid() { cat "$run_folder/pid.txt"; }
ended() { [[ -s "$run_folder/status.txt" ]]; }
expect_status() {
  wait_until "the end of the program" ended
  [[ "$(cat "$run_folder/status.txt")" == "$1" ]] || fail "exit status $(cat "$run_folder/status.txt"), expected $1"
}
reported() { grep -qF -- "$1" "$stderr_file" 2>/dev/null; }

# The caps-lock notice, any key, the title, and the teacher key there.
stop_at_title() {
  wait_until "the caps-lock notice" shows "CAPS LOCK ON, THEN PRESS ANY KEY."
  keys q
  wait_until "the title screen" shows "PRESS S TO START THE LESSON"
  keys F10
}

# The failure screen of a save: the file, the folder and the reason; any key leads to the menu.
expect_failed_save() {
  local reason=$1
  wait_until "the failed save's screen" shows_at 5 1 "THE SCORES WERE NOT SAVED."
  shows_at 7 1 "FILE: .KVX" || fail "the file is not named"
  [[ "$(text_at 8 1 40)$(text_at 9 1 40)" == "FOLDER: $lesson"* ]] || fail "the folder is not named"
  shows_at 11 1 "$reason" || fail "the reason is not $reason"
  keys Space
  wait_until "the teacher's menu" shows "YOUR CHOICE: ?"
}

# The score file of a stop at the title: 101 lines, each ended by CR LF, and nothing else in the folder.
# The save runs while the menu stays on the screen: its file has its name once the save is done.
only_the_score_file() { [[ "$(ls -A "$lesson")" == ".KVX" ]]; }

expect_whole_score_file() {
  [[ "$(ls -A "$lesson")" == ".KVX" ]] || fail "the lesson's folder holds: $(ls -A "$lesson" | tr '\n' ' ')"
  [[ $(tr -cd '\r' <"$lesson/.KVX" | wc -c) -eq 101 && $(tr -cd '\n' <"$lesson/.KVX" | wc -c) -eq 101 ]] ||
    fail "the score file does not have 101 line ends"
}

memory_kb() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$(program_pid)/status"; }

echo "run: a flood of 100,000 keys while the completed sentence stands"
# A sanitized build keeps freed memory aside for a while; here it is to be used again at once, as a plain build does.
start_run flood unlimited "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
begin_lesson 3
# BEACH: spelling ES (1), ending EZ (3), sentence answer BEACHES.
stop_marker_on "$spelling_legend" 1
stop_marker_on "$sound_legend" 3
wait_until "the sentence question" shows "AND COMPLETE THE SENTENCE."
keys BEACHES Enter
# The completed sentence stands for 36,000 ticks (1.4 seconds) before its ENTER is read: the flood comes then.
wait_until "the completed sentence" shows_at 10 1 "TURKEY HAS MANY BEACHES ."
rss_before=$(memory_kb VmRSS)
peak_before=$(memory_kb VmHWM)
for _ in $(seq 10000); do printf '0123456789'; done >"$run_folder/flood.txt"
tmux_ load-buffer -b flood "$run_folder/flood.txt"
tmux_ paste-buffer -b flood -d -t "$session"
wait_until "the ENTER prompt" shows_at 20 1 "PRESS <ENTER> PLEASE."
sleep 0.5  # anything past the 15 keys would show in the echo by now
[[ "$(text_at 21 1 40 | sed 's/ *$//')" == "? 012345678901234" ]] ||
  fail "the echo is not the 15 keys typed ahead: [$(text_at 21 1 40)]"
rss_after=$(memory_kb VmRSS)
peak_after=$(memory_kb VmHWM)
echo "  memory: VmRSS $rss_before -> $rss_after kB, VmHWM $peak_before -> $peak_after kB"
((peak_after - peak_before < 1024)) || fail "the flood raised the peak memory by $((peak_after - peak_before)) kB"
keys Enter
wait_until "the scores" shows "PRESS ANY KEY TO CONTINUE."
keys F10
wait_until "the teacher's menu" shows "YOUR CHOICE: ?"
keys 1 Enter
expect_status 0

echo "run: a file-size limit fails the save, and 4 saves once it is lifted"
start_run size-limit 0
stop_at_title
expect_failed_save "FILE TOO LARGE"
keys 4 Enter
expect_failed_save "FILE TOO LARGE"
prlimit --pid "$(program_pid)" --fsize=unlimited
keys 4 Enter
wait_until "the save after lifting the limit" only_the_score_file
shows_at 5 1 "TEACHER'S MENU" || fail "the save after lifting the limit did not take"
expect_whole_score_file
keys 1 Enter
expect_status 0

echo "run: a file-size limit, and the teacher ends without the scores"
start_run size-limit-ended 0
stop_at_title
expect_failed_save "FILE TOO LARGE"
keys 1 Enter
wait_until "the second asking" shows_at 23 1 "SCORES NOT SAVED. TYPE 1 AGAIN?"
keys 1 Enter
expect_status 1
wait_until "the report" reported "the lesson ended with its scores not saved"
reported "manyfold: the score file \".KVX\" was not saved in the folder $lesson: File too large" ||
  fail "the failed save is not reported"
[[ -z "$(ls -A "$lesson")" ]] || fail "the lesson's folder holds: $(ls -A "$lesson" | tr '\n' ' ')"

echo "run: the folder removed during the lesson and made again"
start_run folder-removed unlimited
wait_until "the caps-lock notice" shows "CAPS LOCK ON, THEN PRESS ANY KEY."
rm -rf "$lesson"
stop_at_title
expect_failed_save "NO SUCH FILE OR DIRECTORY"
mkdir "$lesson"
keys 4 Enter
wait_until "the save into the folder made again" only_the_score_file
shows_at 5 1 "TEACHER'S MENU" || fail "the save into the folder made again did not take"
expect_whole_score_file
keys 1 Enter
expect_status 0

echo "PASS"
