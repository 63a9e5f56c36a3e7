#!/usr/bin/env bash
# The score file written by the real program in a terminal: under tmux, a student signs in, answers each
# question of the first item wrong and then right, the teacher presses F10 at the second item and ends the
# program; the file in the lesson's folder is then checked line by line, byte for byte.
# Usage: score_file_test.sh path/to/manyfold
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
export LC_ALL=C
lesson="$work/lesson"  # the program's current folder: the score file is to be the only thing in it
mkdir "$lesson"

# The terminal is 80x30, so the 40x25 screen stands 2 rows down and 20 columns in.
readonly screen_top=2 screen_left=20
readonly session=score
readonly stderr_file="$work/stderr.txt"
ended() { [[ -s "$work/status.txt" ]]; }

date_before=$(date +%m-%d-%Y)
tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$lesson" \
  "'$program' --terminal 2>'$work/stderr.txt'; echo \$? >'$work/status.txt'; exec sleep 600"

echo "the lesson: sign in, item 1 wrong then right on each question, F10 at item 2"
begin_lesson 1  # slow: the marker stays 1.8 seconds on each answer, time enough to stop it where wanted

# BEACH: spelling ES (1), ending EZ (3), sentence answer BEACHES.
stop_marker_on "$spelling_legend" 2
stop_marker_on "$spelling_legend" 1
stop_marker_on "$sound_legend" 1
stop_marker_on "$sound_legend" 3
wait_until "the sentence question" sentence_prompt
keys BEACH Enter
wait_until "the hint" shows "PRESS RETURN/ENTER TO CONTINUE"
keys Enter
wait_until "the sentence question again" sentence_prompt
keys BEACHES Enter
leave_item
stop_and_end 2
[[ "$(cat "$work/status.txt")" == 0 ]] || fail "exit status $(cat "$work/status.txt")"
date_after=$(date +%m-%d-%Y)

echo "the score file"
file="$lesson/ABRENAX.KVX"
[[ "$(ls -A "$lesson")" == "ABRENAX.KVX" ]] || fail "the lesson's folder holds: $(ls -A "$lesson" | tr '\n' ' ')"
[[ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" == "0d0a" ]] || fail "the file does not end with CR LF"
[[ $(tr -cd '\r' <"$file" | wc -c) -eq 101 && $(tr -cd '\n' <"$file" | wc -c) -eq 101 ]] ||
  fail "the file does not have 101 line ends"
mapfile -t lines <"$file"
[[ ${#lines[@]} -eq 101 ]] || fail "${#lines[@]} lines, not 101"
for number in "${!lines[@]}"; do
  [[ "${lines[number]}" == *$'\r' ]] || fail "line $((number + 1)) does not end with CR LF"
  lines[number]=${lines[number]%$'\r'}
done

header=${lines[0]}
header_date=${header:14:10}
header_time=${header:28:8}
[[ "$header_date" == "$date_before" || "$header_date" == "$date_after" ]] || fail "the date is $header_date"
[[ "$header_time" =~ ^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$ ]] || fail "the time is $header_time"
forty_spaces=$(printf '%40s' '')
expected_header="ABRENAX.KVX   $header_date    $header_time      BRENAX.0OPA   ${forty_spaces}OVERALL SCORES FOR BRENAX.0:  1"
[[ "$header" == "$expected_header" ]] || fail "line 1 is [$header], expected [$expected_header]"

expected_item1=" 1. BEACH TURKEY HAS MANY ------.  2 WRONG// 1 RIGHT// 1 WRONG// 3 RIGHT//BEACH WRONGBEACHES RIGHT"
[[ "${lines[1]}" == "$expected_item1" ]] || fail "line 2 is [${lines[1]}], expected [$expected_item1]"
expected_item2=" 2. GRASS PLEASE DO NOT WALK ON THE ------. "
[[ "${lines[2]}" == "$expected_item2" ]] || fail "line 3 is [${lines[2]}], expected [$expected_item2]"
for number in $(seq 3 100); do
  [[ -z "${lines[number]}" ]] || fail "line $((number + 1)) is not empty: [${lines[number]}]"
done

echo "PASS"
