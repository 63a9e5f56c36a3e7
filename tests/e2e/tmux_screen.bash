# Sourced by the terminal's end-to-end tests: a tmux server of the test's own, and reads of the program's
# 40x25 screen in a pane. The test sets `socket`, `session`, `screen_top`, `screen_left` and `stderr_file`.

tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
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

# From the caps-lock notice to the first item: signs in as BRENAX.03 in OPA at `speed` (1 slow to 3 fast).
begin_lesson() {
  wait_until "the caps-lock notice" shows "CAPS LOCK ON, THEN PRESS ANY KEY."
  keys q
  wait_until "the title screen" shows "PRESS S TO START THE LESSON"
  keys S
  wait_until "the login name" shows "FOR EXAMPLE: BRENAX.03"
  keys BRENAX.03 Enter
  wait_until "the class section" shows "(OPA, OPB ...)"
  keys OPA Enter
  wait_until "the instructions" shows "PRESS C TO CONTINUE."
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
