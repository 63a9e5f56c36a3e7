# Sourced by the terminal's end-to-end tests: a tmux server and a folder of the test's own, reads of the
# program's 40x25 screen in a pane, and the steps of a student. The test sets `session`, `screen_top`,
# `screen_left` and `stderr_file`.

# Makes `work`, the test's folder, with `socket`, its tmux server's, inside; both go when the test ends.
# Without tmux the test is skipped (exit 77).
begin_tmux_test() {
  if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
  unset TMUX
  work=$(mktemp -d)
  socket="$work/tmux.socket"
  trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
}

# The server stays up between sessions: one that exits when its last session ends could still be dying when
# the next session's client reaches its socket ("server exited unexpectedly").
tmux_() {
  local settings="${socket%/*}/tmux-settings.conf"
  [[ -f "$settings" ]] || echo 'set -s exit-empty off' >"$settings"
  tmux -S "$socket" -f "$settings" "$@"
}
pane_text() { tmux_ capture-pane -p -t "$session"; }
keys() { tmux_ send-keys -t "$session" "$@"; }

fail() {
  echo "FAIL ($session): $*"
  echo "--- the terminal:"
  pane_text || true
  echo "--- the program's standard error:"
  cat "$stderr_file" 2>/dev/null || true
  exit 1
}

# The text at a row and column of the 40x25 screen, `length` characters long.
text_at() {
  local row=$1 column=$2 length=$3 line
  line=$(pane_text | sed -n "$((screen_top + row))p")
  printf '%s' "${line:$((screen_left + column - 1)):length}"
}
shows_at() { [[ "$(text_at "$1" "$2" "${#3}")" == "$3" ]]; }
shows() { pane_text | grep -qF -- "$1"; }

# Polls until the condition holds; gives up after fifteen seconds.
wait_until() {
  local description=$1
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.05
  done
  fail "timed out waiting for $description"
}

# Steps of a lesson, for the tests that run one.
readonly spelling_legend="  ES        S          IES       OTHER"
readonly sound_legend="   S         Z          EZ       OTHER"

# The caps-lock notice, any key, and the title screen.
reach_title() {
  # The notice is located at row 10, column 10; too long for the rest of that row, it starts on the next.
  wait_until "the caps-lock notice" shows_at 11 1 "CAPS LOCK ON, THEN PRESS ANY KEY."
  [[ -z "$(text_at 10 1 40 | tr -d ' ')" ]] || fail "row 10 should stay empty"
  keys q
  wait_until "the title screen" shows_at 21 2 "PRESS S TO START THE LESSON"
}

# From the title: signs in as `login` of `section` (BRENAX.03 of OPA unless given), up to the instructions.
sign_in() {
  local login=${1:-BRENAX.03} section=${2:-OPA}
  keys S
  wait_until "the login name" shows "FOR EXAMPLE: BRENAX.03"
  keys -l "$login"
  keys Enter
  wait_until "the class section" shows "(OPA, OPB ...)"
  keys -l "$section"
  keys Enter
  wait_until "the instructions" shows "PRESS C TO CONTINUE."
}

# From the caps-lock notice to the first item at `speed` (1 slow to 3 fast), signed in as sign_in's
# `login` and `section` (BRENAX.03 of OPA unless given).
begin_lesson() {
  reach_title
  sign_in "${2:-BRENAX.03}" "${3:-OPA}"
  keys C
  wait_until "the speeds" shows "3. FAST"
  keys "$1" Enter
}

# Waits until the marker stands under `choice` (1 to 4) below the legend, then stops it with a key.
stop_marker_on() {
  local legend=$1 choice=$2
  marker_on() { shows_at 20 1 "$legend" && shows_at 19 $((10 * choice - 8)) "XXXXX"; }
  wait_until "the marker on $choice" marker_on
  keys k
}
# The typed answer's prompt with nothing typed yet (the pane drops trailing blanks).
sentence_prompt() { shows_at 21 1 "  AND COMPLETE THE SENTENCE." && [[ "$(text_at 22 1 40 | sed 's/ *$//')" == "?" ]]; }

# After a right sentence answer: the completed sentence, the scores, and the next item's first question.
leave_item() {
  wait_until "the completed sentence" shows "PRESS <ENTER> PLEASE."
  keys Enter
  wait_until "the scores" shows "PRESS ANY KEY TO CONTINUE."
  keys Space
  wait_until "the next item" shows_at 20 1 "$spelling_legend"
}

# F10 at item $1: the stop screen, the teacher's menu, and "1" ends the program (the test's `ended` tells).
stop_and_end() {
  keys F10
  wait_until "the stop screen" shows "STOPPED AT QUESTION  $1"
  wait_until "the teacher's menu" shows "YOUR CHOICE: ?"
  keys 1 Enter
  wait_until "the end of the program" ended
}

# From the caps-lock notice: signs in as `login` of `section`, starts the fast speed, and stops with F10 at
# the first item (the score file is saved then).
stop_at_first_item() {
  begin_lesson 3 "$1" "$2"
  wait_until "the first item" shows "BEACH"
  keys F10
}
