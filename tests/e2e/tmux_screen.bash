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
