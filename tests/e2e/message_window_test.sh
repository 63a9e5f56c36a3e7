#!/usr/bin/env bash
# A problem that stops the program before the lesson, where a program started from the desktop menu has no
# terminal to show it: a class folder that cannot be used, or a settings line that cannot be read, opens a
# message window (under Xvfb) saying the same as standard error; once it is closed the program ends with
# status 1. With --terminal, or without a display, there is no window: standard error alone.
# Usage: message_window_test.sh path/to/manyfold    (MANYFOLD_SHOTS=folder keeps the screenshots)
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=window_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/window_screen.bash"
start_xvfb 1024x768
export MANYFOLD_SYSTEM_SETTINGS="$work/manyfold.conf" HOME="$work/home"

# Starts the program with `arguments`, waits for its message window, keeps a screenshot, closes the window
# with Enter, and checks the status and standard error.
check_message_window() {
  local name=$1 expected=$2
  shift 2
  "$program" "$@" >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  local window=""
  for _ in $(seq 200); do
    window=$(xdotool search --name '^Manyfold$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$program_pid" 2>/dev/null || fail "$name: the program ended without a message window"
    sleep 0.05
  done
  [ -n "$window" ] || fail "$name: no message window"
  grep -qF -- "$expected" "$work/stderr" || fail "$name: standard error says $(cat "$work/stderr")"
  sleep 0.3  # drawn
  import -window "$window" "$work/shot.png"
  [[ $(convert "$work/shot.png" -format '%k' info:) -gt 1 ]] || fail "$name: the message window is blank"
  if [ -n "${MANYFOLD_SHOTS:-}" ]; then mkdir -p "$MANYFOLD_SHOTS" && cp "$work/shot.png" "$MANYFOLD_SHOTS/message-$name.png"; fi
  xdotool key --window "$window" Return 2>/dev/null
  local status=0
  for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$program_pid" || status=$?
  program_pid=""
  [[ $status -eq 1 ]] || fail "$name: status $status after the window closed"
}

# The same with no window: standard error at once.
check_no_window() {
  local name=$1 expected=$2
  shift 2
  local status=0
  timeout 20 "$@" >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
  [[ $status -eq 1 ]] || fail "$name: status $status"
  grep -qF -- "$expected" "$work/stderr" || fail "$name: standard error says $(cat "$work/stderr")"
  ! grep -q "message window" "$work/stderr" || fail "$name: $(cat "$work/stderr")"
}

echo "a class folder that cannot be used"
check_message_window missing-folder "manyfold: cannot save score files in $work/missing: No such file or directory" \
  --folder "$work/missing"
echo "a settings line that cannot be read"
printf '# the lab\nfolder /srv/class/7b\n' >"$work/manyfold.conf"
check_message_window bad-line "manyfold: $work/manyfold.conf, line 2: this is not a \"key = value\" line"
rm "$work/manyfold.conf"
echo "no window with --terminal, or without a display"
check_no_window terminal "cannot save score files in $work/missing" "$program" --terminal --folder "$work/missing"
check_no_window no-display "cannot save score files in $work/missing" \
  env -u DISPLAY "$program" --folder "$work/missing"
echo "PASS"
