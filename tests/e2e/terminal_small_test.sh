#!/usr/bin/env bash
# The real program in a terminal of 40x24, the size most terminals open at: under tmux, a student signs in
# (the login name pasted, after answers, mouse reports, strings and Alt with letters that must not type
# anything), answers the whole first item at the fast speed, and the teacher stops at the second; the score
# file holds the item, and the shell's prompt is left on the last line.
# Usage: terminal_small_test.sh path/to/manyfold
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
export LC_ALL=C
lesson="$work/lesson"
mkdir "$lesson"

# The screen's rows 1 to 24 fill the terminal; row 25, always blank in a lesson, is left out.
readonly terminal_columns=40 terminal_rows=24
readonly screen_top=0 screen_left=0
readonly session=small
readonly stderr_file="$work/stderr.txt"
ended() { [[ -s "$work/status.txt" ]]; }

# Bytes as the terminal would send them, escape sequences included.
send_bytes() {
  local hex
  hex=$(printf '%b' "$1" | od -An -tx1 -v)
  # shellcheck disable=SC2086
  keys -H $hex
}
login_echo() { text_at 13 1 40 | sed 's/ *$//'; }
login_echo_is() { [[ "$(login_echo)" == "$1" ]]; }

tmux_ new-session -d -s "$session" -x "$terminal_columns" -y "$terminal_rows" -c "$lesson" \
  "'$program' --terminal 2>'$work/stderr.txt'; echo \$? >'$work/status.txt'; exec sleep 600"
[[ "$(tmux_ display -p -t "$session" '#{pane_width}x#{pane_height}')" == "40x24" ]] || fail "the pane is not 40x24"

echo "sign-in: what is no key types nothing; a bracketed paste types its text"
reach_title
keys S
wait_until "the login name" shows_at 12 1 "FOR EXAMPLE: BRENAX.03"
wait_until "the login prompt" login_echo_is "?"
send_bytes '\e[?1;2c\e[M !!\e[<0;3;4M\e[32;3;4M\e]11;rgb:0000/0000/0000\a\e]0;title\e\\'
send_bytes '\eP1$r0m\e\\\e_Gi=1\e\\\e^pm\e\\\eOz\e[I\e[2 q'
keys M-a M-q M-7
sleep 0.5
login_echo_is "?" || fail "garbage typed [$(login_echo)] at the login prompt"
send_bytes '\e[200~BRENAX.03\e[201~'
wait_until "the pasted login name" login_echo_is "? BRENAX.03"
keys Enter
wait_until "the class section" shows_at 11 1 "(OPA, OPB ...)"
keys OPA Enter
wait_until "the instructions" shows "PRESS C TO CONTINUE."
keys C
wait_until "the speeds" shows_at 7 1 "3. FAST"
keys 3 Enter

echo "the first item, at the fast speed: BEACH, ES, EZ, BEACHES"
stop_marker_on "$spelling_legend" 1
stop_marker_on "$sound_legend" 3
wait_until "the sentence question" sentence_prompt
keys BEACHES Enter
leave_item
shows "enlarge" && fail "the size message showed"
stop_and_end 2
[[ "$(cat "$work/status.txt")" == 0 ]] || fail "exit status $(cat "$work/status.txt")"
cursor=$(tmux_ display -p -t "$session" '#{cursor_x},#{cursor_y}')
[[ "$cursor" == "0,$((terminal_rows - 1))" ]] || fail "the cursor is left at $cursor, not at the start of the last line"

echo "the score file"
file="$lesson/ABRENAX.KVX"
[[ -f "$file" ]] || fail "no score file; the folder holds: $(ls -A "$lesson" | tr '\n' ' ')"
mapfile -t lines < <(tr -d '\r' <"$file")
[[ "${lines[0]}" == *"BRENAX.0OPA"* ]] || fail "the header is [${lines[0]}]"
expected_item1=" 1. BEACH TURKEY HAS MANY ------.  1 RIGHT// 3 RIGHT//BEACHES RIGHT"
[[ "${lines[1]}" == "$expected_item1" ]] || fail "line 2 is [${lines[1]}], expected [$expected_item1]"

echo "PASS"
