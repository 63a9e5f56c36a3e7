#!/usr/bin/env bash
# The real program in a terminal: runs `manyfold --terminal` under tmux, types with send-keys and reads the
# screen with capture-pane, and where the terminal's cursor stands while a line is typed. Each run starts in
# its own session and folder and records `stty -a` before and after, so every way the program ends is
# checked to give the terminal back as it was; the ways it ends normally leave the cursor at the start of
# the last line.
# Usage: terminal_test.sh path/to/manyfold
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
trap 'exit 1' INT TERM HUP

# Box-drawing characters need a UTF-8 locale; without one the frame is drawn in + - |.
if locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$'; then
  export LC_ALL=C.UTF-8
  corner_top_left="┌" corner_top_right="┐" corner_bottom_left="└" corner_bottom_right="┘"
  horizontal="─" vertical="│"
else
  export LC_ALL=C
  corner_top_left="+" corner_top_right="+" corner_bottom_left="+" corner_bottom_right="+"
  horizontal="-" vertical="|"
fi

# The terminal is 80x30, so the 40x25 screen stands 2 rows down and 20 columns in.
readonly terminal_columns=80 terminal_rows=30
readonly screen_top=$(((terminal_rows - 25) / 2)) screen_left=$(((terminal_columns - 40) / 2))

session=""
run_folder=""

stderr_file=""
ended() { [[ -s "$run_folder/stty-after.txt" ]]; }

# Starts the program in a new session; `environment` settings go before it (for example TERM=...).
start_run() {
  session=$1
  shift
  run_folder="$work/$session"
  stderr_file="$run_folder/stderr.txt"
  mkdir -p "$run_folder"
  {
    echo "cd '$run_folder'"
    echo "stty -a > stty-before.txt"
    echo "env $* bash -c 'echo \$\$ > pid.txt; exec \"\$0\" --terminal' '$program' 2> stderr.txt"
    echo "echo \$? > status.txt"
    echo "stty -a > stty-after.txt"
    echo "exec sleep 600"
  } >"$run_folder/run.sh"
  tmux_ new-session -d -s "$session" -x "$terminal_columns" -y "$terminal_rows" "bash --norc --noprofile '$run_folder/run.sh'"
}

program_pid() { cat "$run_folder/pid.txt"; }

expect_terminal_given_back() {
  wait_until "the program to end" ended
  diff "$run_folder/stty-before.txt" "$run_folder/stty-after.txt" >/dev/null ||
    fail "the terminal's mode changed: $(diff "$run_folder/stty-before.txt" "$run_folder/stty-after.txt")"
}

# Wherever resizes have left the terminal's cursor, the shell's prompt comes on the last line.
expect_cursor_on_last_line() {
  local cursor
  cursor=$(tmux_ display -p -t "$session" '#{cursor_x},#{cursor_y}')
  [[ "$cursor" == "0,$((terminal_rows - 1))" ]] || fail "the cursor is left at $cursor, not at the start of the last line"
}

# The terminal's cursor stands in the 40x25 screen's cell at `row` and `column`.
expect_cursor_at() {
  local cursor
  cursor=$(tmux_ display -p -t "$session" '#{cursor_x},#{cursor_y}')
  [[ "$cursor" == "$((screen_left + $2 - 1)),$((screen_top + $1 - 1))" ]] ||
    fail "the cursor stands at $cursor, not in the cell at row $1, column $2"
}

expect_status() {
  local status
  status=$(cat "$run_folder/status.txt")
  [[ "$status" == "$1" ]] || fail "exit status $status, expected $1"
}

expect_title_screen() {
  shows_at 5 11 "MANYFOLD" || fail "MANYFOLD not at row 5, column 11"
  shows_at 21 2 "PRESS S TO START THE LESSON" || fail "the prompt not at row 21, column 2"
  local line
  line=$(printf "%.0s$horizontal" $(seq 24))
  shows_at 3 8 "$corner_top_left$line$corner_top_right" || fail "the frame's top not on row 3, columns 8 to 33"
  shows_at 8 8 "$corner_bottom_left$line$corner_bottom_right" || fail "the frame's bottom not on row 8, columns 8 to 33"
  for row in 4 5 6 7; do
    shows_at "$row" 8 "$vertical" || fail "the frame's left side not at row $row, column 8"
    shows_at "$row" 33 "$vertical" || fail "the frame's right side not at row $row, column 33"
  done
}

# After the teacher key at the title: the stop screen, the teacher's menu, and "1" ends the program.
expect_teacher_key_stops_the_lesson() {
  wait_until "the stop screen" shows_at 9 1 "STOPPED AT QUESTION  0"
  wait_until "the teacher's menu" shows "YOUR CHOICE: ?"
  keys 1 Enter
  wait_until "the end of the program" ended
  expect_terminal_given_back
  expect_status 0
  expect_cursor_on_last_line
}

echo "run: the lesson, the keys that cannot break it off, resizing, F10"
start_run lesson
reach_title
expect_title_screen
keys C-c C-z 'C-\'
sleep 0.3
ended && fail "Ctrl+C, Ctrl+Z or Ctrl+\\ ended the program"
expect_title_screen
tmux_ resize-window -t "$session" -x 30 -y 15
wait_until "the size message" shows "at least 40x24"
tmux_ resize-window -t "$session" -x "$terminal_columns" -y "$terminal_rows"
wait_until "the title screen again" shows_at 21 2 "PRESS S TO START THE LESSON"
expect_title_screen
keys F10
expect_teacher_key_stops_the_lesson

echo "run: a terminal too small holds the lesson: keys are dropped, F10 is served once it is large enough"
start_run hold
reach_title
tmux_ resize-window -t "$session" -x 40 -y 23
wait_until "the size message" shows "(It is 40x23 now.)"
keys S F10
sleep 0.3
tmux_ resize-window -t "$session" -x "$terminal_columns" -y "$terminal_rows"
expect_teacher_key_stops_the_lesson

echo "run: Ctrl+T twice as the teacher key"
start_run chord
reach_title
keys C-t C-t
expect_teacher_key_stops_the_lesson

echo "run: while a line is typed, the terminal's cursor stands in the cell where the next letter goes"
start_run typing-cursor
reach_title
keys S
wait_until "the login name" shows "FOR EXAMPLE: BRENAX.03"
keys BRE
wait_until "the typed letters" shows_at 13 1 "? BRE"
expect_cursor_at 13 6
keys BSpace
letter_erased() { shows_at 13 1 "? BR" && ! shows_at 13 1 "? BRE"; }
wait_until "the erased letter" letter_erased
expect_cursor_at 13 5
kill -TERM "$(program_pid)"
expect_terminal_given_back
expect_status 0

echo "run: the marker by hand and reduced motion, from the machine's settings"
printf 'marker = by-hand\nmotion = reduced\n' >"$work/accommodations.conf"
start_run by-hand MANYFOLD_SYSTEM_SETTINGS="$work/accommodations.conf"
begin_lesson 3
wait_until "the spelling marker" shows_at 19 2 "XXXXX"
sleep 1.5
shows_at 19 2 "XXXXX" || fail "the marker by hand moved by itself: $(text_at 19 1 40)"
keys Right
wait_until "the marker on the second choice" shows_at 19 12 "XXXXX"
keys Enter
wait_until "WRONG" shows_at 15 10 "WRONG"
# Blinking, WRONG would be gone for 0.165 s of every 0.33 s; standing still, it stays for its second.
for look in $(seq 12); do
  shows_at 15 10 "WRONG" || fail "with reduced motion WRONG went at look $look"
  sleep 0.05
done
asked_again() { shows_at 19 2 "XXXXX" && ! shows_at 15 10 "WRONG"; }
wait_until "the question again" asked_again
keys Left
wait_until "the marker round the end, on the fourth choice" shows_at 19 32 "XXXXX"
kill -TERM "$(program_pid)"
expect_terminal_given_back
expect_status 0
grep -q "BEACH TURKEY HAS MANY ------.  2 WRONG//" "$run_folder/ABRENAX.KVX" ||
  fail "the score file does not hold the answer chosen by hand: $(sed -n 2p "$run_folder/ABRENAX.KVX")"

echo "run: SIGTERM"
start_run terminate
reach_title
kill -TERM "$(program_pid)"
expect_terminal_given_back
expect_status 0
expect_cursor_on_last_line

echo "run: SIGQUIT saves the lesson like SIGTERM"
start_run quit
reach_title
sign_in
kill -QUIT "$(program_pid)"
expect_terminal_given_back
expect_status 0
expect_cursor_on_last_line
[[ -f "$run_folder/ABRENAX.KVX" ]] || fail "no score file after SIGQUIT; the folder holds: $(ls "$run_folder" | tr '\n' ' ')"

echo "run: SIGHUP"
start_run hang-up
reach_title
kill -HUP "$(program_pid)"
expect_terminal_given_back

echo "run: a crash (SIGSEGV)"
start_run crash
reach_title
kill -SEGV "$(program_pid)"
expect_terminal_given_back
expect_status 139

echo "run: a terminal type that does not exist"
# ncurses keeps one small block when it refuses a terminal type; the leak check of a sanitized build is off here.
start_run unknown-terminal TERM=no-such-terminal ASAN_OPTIONS=detect_leaks=0
expect_terminal_given_back
expect_status 1
[[ $(wc -l <"$run_folder/stderr.txt") -eq 1 ]] || fail "the error report is not one line"
grep -q '^manyfold: ' "$run_folder/stderr.txt" || fail "the error report does not name the program"

echo "run: a terminal that cannot place text"
start_run dumb-terminal TERM=dumb
expect_terminal_given_back
expect_status 1
grep -q '^manyfold: .*dumb' "$run_folder/stderr.txt" || fail "the error report does not name the terminal type"

echo "PASS"
