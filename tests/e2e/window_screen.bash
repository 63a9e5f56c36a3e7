# What the tests of the real program in a window share: the tools they need (or a skip without Xvfb), an
# environment without sound or the desktop libraries' leaks, a work folder and the program's and Xvfb's ends
# on every exit, `fail`, and `start_xvfb SIZE`, which starts Xvfb on a display number it picks itself.
# Sourced by a test after `program` is set.

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/setup.sh test installs it)"
  exit 77
fi
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/setup.sh test installs it)"; exit 1; }
done

export LC_ALL=C
# No sound device is needed: the bell stays silent.
export SDL_AUDIODRIVER=dummy
# The desktop's libraries (D-Bus, the GL driver SDL loads and unloads) keep allocations at exit that are not
# the program's; the unit tests check the program's own code for leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
xvfb_pid="" program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if [ -n "${MANYFOLD_SHOTS:-}" ]; then echo "screenshots in $MANYFOLD_SHOTS"; fi
  [ -s "$work/stderr" ] && { echo "--- the program's errors:"; cat "$work/stderr"; }
  exit 1
}

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$work/display")"
}
