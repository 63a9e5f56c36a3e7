#!/usr/bin/env bash
# The window is a module that the program loads only when it opens a window: the program itself links
# nothing of SDL2, and a lesson in the terminal (asked for, or without a display) maps none of the desktop's
# libraries. Installed, the program finds its module where it was installed, and says so clearly when the
# module or the display is missing.
# Usage: window_loading_test.sh path/to/manyfold    (in its build folder, beside its module)
set -euo pipefail

program=$(realpath "$1")
build=$(dirname "$program")
for tool in tmux Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
export LC_ALL=C SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset TMUX

work=$(mktemp -d)
socket="$work/tmux.socket"
xvfb_pid=""
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

desktop_libraries='lib(SDL2|X11|xcb|asound|pulse|wayland|GL|EGL|dbus)'

# --- the program's own file ---------------------------------------------------------------------------------
linked=$(ldd "$program" | grep -E "$desktop_libraries" || true)
[ -z "$linked" ] || fail "the program links the desktop's libraries: $linked"
echo "ok: the program links nothing of SDL2 or the desktop"

# --- lessons in the terminal ----------------------------------------------------------------------------------
# Starts the program in a tmux pane with the given environment and arguments, and prints its process id once
# the caps-lock notice shows.
start_in_terminal() {
  tmux -S "$socket" -f /dev/null new-session -d -s lesson -x 80 -y 30 -c "$work" \
    "env $1 '$program' $2 2>'$work/stderr'; sleep 30"
  for _ in $(seq 300); do
    tmux -S "$socket" capture-pane -p -t lesson 2>/dev/null | grep -q 'CAPS LOCK ON' && break
    sleep 0.1
  done
  tmux -S "$socket" capture-pane -p -t lesson | grep -q 'CAPS LOCK ON' || fail "$3: no caps-lock notice in the terminal"
  pgrep -n -f "^$program" || fail "$3: the program is not running"
}

expect_no_desktop_libraries() {  # how it was started, its environment, its arguments
  local pid mapped
  # Each start has a tmux server of its own: a new one on the socket of one just killed may meet it dying.
  starts=$((${starts:-0} + 1))
  socket="$work/tmux-$starts.socket"
  pid=$(start_in_terminal "$2" "$3" "$1")
  mapped=$(grep -E "$desktop_libraries" "/proc/$pid/maps" | awk '{ print $6 }' | sort -u || true)
  tmux -S "$socket" kill-server 2>/dev/null || true
  [ -z "$mapped" ] || fail "$1 maps: $mapped"
  echo "ok: $1 maps none of the desktop's libraries"
}

expect_no_desktop_libraries "--terminal, with a display there" "DISPLAY=:99" "--terminal"
expect_no_desktop_libraries "without a display" "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER" ""

# --- --window without a display: the message and the status as ever ---------------------------------------
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" --window 2>"$work/stderr" || status=$?
[ "$status" = 1 ] || fail "--window without a display ended with $status"
grep -qE '^manyfold: no display to open a window on \(.*\); --terminal runs the lesson in this terminal$' \
  "$work/stderr" || fail "--window without a display says: $(cat "$work/stderr")"
echo "ok: --window without a display says so and ends with status 1"

# --- installed: the module found where it was installed -----------------------------------------------------
cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed="$work/prefix/bin/manyfold"
module=$(find "$work/prefix" -name manyfold-window.so)
[ -n "$module" ] || fail "make install installed no window module"
grep -qx 'Exec=manyfold --window' "$work/prefix/share/applications/manyfold.desktop" ||
  fail "the desktop entry does not start the window"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

# Started from another folder, as a desktop entry starts it from the home folder, the installed program opens
# its window; closed, it saves the lesson there.
mkdir "$work/home"
(cd "$work/home" && exec "$installed") 2>"$work/stderr" &
pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Manyfold - to leave' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the installed program opened no window: $(cat "$work/stderr")"
grep -q "$module" "/proc/$pid/maps" || fail "the installed program did not load its installed module"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the installed program ended with $status"
[ -f "$work/home/.KVX" ] || fail "the installed program did not save into the folder it was started in"
echo "ok: the installed program opens its window with the installed module"

# Without its module the window cannot open: said so, with where it was looked for.
rm "$module"
status=0
"$installed" --window 2>"$work/stderr" || status=$?
[ "$status" = 1 ] || fail "--window without the module ended with $status"
grep -qF "manyfold: cannot open a window: its module is missing ($module or $work/prefix/bin/manyfold-window.so)" \
  "$work/stderr" || fail "--window without the module says: $(cat "$work/stderr")"
echo "ok: --window without its module says where it looked"

echo "PASS"
