#!/usr/bin/env bash
# The window's recorded words: `manyfold --window --speech before-and-after` under Xvfb, with SDL's disk audio
# driver, which writes every sample the window queues into a file. The first question's appearance queues
# the singular's clip, sample for sample as opusdec decodes it from speech/clips/; with speech off, the same
# keys open no sound at all.
# Usage: window_speech_test.sh path/to/manyfold path/to/speech/clips
set -euo pipefail

program=$(realpath "$1")
clips=$(realpath "$2")
# shellcheck source=window_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/window_screen.bash"
command -v opusdec >/dev/null || { echo "SKIP: no opusdec (scripts/setup.sh test installs it)"; exit 77; }
start_xvfb 1024x768

# Runs the lesson with the given speech mode up to its first question, and ends it; the sound lands in
# $work/sound.raw, 16-bit samples of one channel at 48 kHz.
lesson_to_first_question() {
  rm -rf "$work/lesson" "$work/sound.raw"
  mkdir -p "$work/lesson"
  (cd "$work/lesson" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" exec "$program" --window --speech "$1") \
    >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  local window=""
  for _ in $(seq 200); do
    window=$(xdotool search --name '^Manyfold - to leave' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no lesson window opened"
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers a
  sleep 0.5
  xdotool key --clearmodifiers S
  sleep 0.5
  xdotool type --delay 50 BRENAX.03
  xdotool key --clearmodifiers Return
  sleep 0.3
  xdotool type --delay 50 OPA
  xdotool key --clearmodifiers Return
  sleep 0.3
  xdotool key --clearmodifiers C
  sleep 0.3
  xdotool key --clearmodifiers 3 Return
  # The spelling question's screen comes after its pause of 1000 ticks; the clip lasts about a second.
  sleep 3
  kill -TERM "$program_pid"
  wait "$program_pid" || true
  program_pid=""
}

opusdec --quiet --no-dither --rate 48000 "$clips/01-singular.opus" - >"$work/beach.raw" 2>/dev/null
lesson_to_first_question before-and-after
[ -s "$work/sound.raw" ] || fail "with speech, the window queued no sound"
python3 - "$work/sound.raw" "$work/beach.raw" <<'PYTHON' || fail "the queued sound is not the clip of BEACH"
import sys
played, clip = (open(name, "rb").read() for name in sys.argv[1:])
start = played.find(clip)
assert start >= 0, f"{len(played)} bytes played, the clip ({len(clip)} bytes) not among them"
assert not played[:start].strip(b"\0") and not played[start + len(clip):].strip(b"\0"), "other sound besides the clip"
PYTHON
echo "ok: the first question queued the clip of BEACH, sample for sample"

lesson_to_first_question off
[ ! -e "$work/sound.raw" ] || fail "without speech, the window opened its sound ($(stat -c %s "$work/sound.raw") bytes)"
echo "ok: without speech the window opened no sound"
echo "PASS"
