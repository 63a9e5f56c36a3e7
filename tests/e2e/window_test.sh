#!/usr/bin/env bash
# The real program in a window: runs `manyfold --window` under Xvfb, presses keys with xdotool, and checks
# screenshots pixel by pixel against what the screen must show, drawn here with the core's own font: the
# caps-lock notice, the framed title at 4:3, letterboxed after a resize, in square pixels after Ctrl+P, and
# the stop screen after F10; the login prompt with its blinking cursor, also in the smallest window; the
# title bar's notice when a lower-case letter is typed; a key held down answering one question only. At rest
# no thread of the program wakes. SIGTERM, SIGHUP and SIGQUIT each close the program cleanly; so does losing
# the window or the display (xdotool windowclose and windowkill, the X server ended), and a lesson under way
# is saved first.
# Usage: window_test.sh path/to/manyfold    (MANYFOLD_SHOTS=folder keeps the screenshots)
set -euo pipefail

program=$(realpath "$1")
font_source="$(cd "$(dirname "$0")/../.." && pwd)/src/screen/font.cpp"
# shellcheck source=window_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/window_screen.bash"
start_xvfb 1280x1024

# --- the program and its window --------------------------------------------------------------------------
window=""
start_program() {
  rm -rf "$work/lesson"
  mkdir -p "$work/lesson"
  (cd "$work/lesson" && exec "$program" --window) >"$work/stdout" 2>"$work/stderr" &
  program_pid=$!
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --name '^Manyfold - to leave' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    program_running || fail "the program ended before its window opened"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window named Manyfold opened"
  xdotool windowfocus --sync "$window"
}

# Whether the program still runs (an ended one stays a zombie until it is waited for).
program_running() {
  local state
  state=$(awk '{ print $3 }' "/proc/$program_pid/stat" 2>/dev/null || true)
  [ -n "$state" ] && [ "$state" != Z ]
}

# Waits up to 10 seconds for the program to end; sets `status` to its exit status.
wait_for_end() {
  status="still running"
  for _ in $(seq 100); do
    if ! program_running; then
      status=0
      wait "$program_pid" || status=$?
      program_pid=""
      return 0
    fi
    sleep 0.1
  done
}

window_size() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$WIDTH $HEIGHT"
}

# Where the 320x200 picture must stand in a window of the given size: "x y width height".
classic_area() {  # 4:3, as large as fits, centred
  local width=$1 height=$2 picture_width picture_height
  if [ $((width * 1200)) -le $((height * 1600)) ]; then
    picture_width=$width picture_height=$((width * 1200 / 1600))
  else
    picture_width=$((height * 1600 / 1200)) picture_height=$height
  fi
  echo "$(((width - picture_width) / 2)) $(((height - picture_height) / 2)) $picture_width $picture_height"
}
square_area() {  # square pixels at the largest whole-number scale, centred
  local width=$1 height=$2 scale
  scale=$((width / 320 < height / 200 ? width / 320 : height / 200))
  echo "$(((width - 320 * scale) / 2)) $(((height - 200 * scale) / 2)) $((320 * scale)) $((200 * scale))"
}

# --- what the screen must show ---------------------------------------------------------------------------
# A picture map is 200 lines of 320 letters: k black, c cyan, m magenta, w white, ? any other colour; in an
# expected map, * is a pixel that is not checked.

# Samples the window's screenshot at the centre of each of the 320x200 picture's pixels.
picture_map() {  # shot x y width height
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -sample '320x200!' -depth 8 txt:- | awk '
    NR > 1 {
      match($0, /#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/)
      colour = toupper(substr($0, RSTART, 7))
      split($1, at, /[,:]/)
      letter[at[2], at[1]] = colour == "#000000" ? "k" : colour == "#55FFFF" ? "c" : colour == "#FF55FF" ? "m" : colour == "#FFFFFF" ? "w" : "?"
    }
    END { for (y = 0; y < 200; y++) { line = ""; for (x = 0; x < 320; x++) line = line letter[y, x]; print line } }'
}

# Draws the expected map from lines of the form
#   text ROW COLUMN TEXT...        the text in the font of src/screen/font.cpp, white on black
#   ignore ROW FIRST LAST          text cells left unchecked
#   frame X1 Y1 X2 Y2              a cyan outline, drawn last as the title draws it
# with black everywhere else.
expected_map() {  # the lines come on standard input
  awk -v font="$font_source" -v quote="'" '
    # A glyph opens with a brace, its character in quotes and its top row; seven more rows follow.
    function load_font(   line, at, character, current) {
      while ((getline line < font) > 0) {
        at = index(line, "{" quote)
        if (at > 0) {
          character = substr(line, at + 2, 1)
          if (character == "\\") character = substr(line, at + 3, 1)
          current = character
          rows[current] = 0
        }
        if (current != "" && match(line, /"[.#][.#][.#][.#][.#][.#][.#][.#]"/)) {
          glyph[current, rows[current]++] = substr(line, RSTART + 1, 8)
          if (rows[current] == 8) current = ""
        }
      }
    }
    BEGIN {
      load_font()
      for (y = 0; y < 200; y++) for (x = 0; x < 320; x++) map[y, x] = "k"
    }
    $1 == "text" {
      text = $0
      sub(/^text [0-9]+ [0-9]+ /, "", text)
      for (i = 0; i < length(text); i++) {
        character = substr(text, i + 1, 1)
        if (rows[character] != 8) { print "no glyph for " character > "/dev/stderr"; exit 1 }
        left = ($3 - 1 + i) * 8; top = ($2 - 1) * 8
        for (dy = 0; dy < 8; dy++) for (dx = 0; dx < 8; dx++)
          map[top + dy, left + dx] = substr(glyph[character, dy], dx + 1, 1) == "#" ? "w" : "k"
      }
    }
    $1 == "ignore" {
      for (column = $3; column <= $4; column++) for (dy = 0; dy < 8; dy++) for (dx = 0; dx < 8; dx++)
        map[($2 - 1) * 8 + dy, (column - 1) * 8 + dx] = "*"
    }
    $1 == "frame" { frames[++frame_count] = $2 " " $3 " " $4 " " $5 }
    END {
      for (f = 1; f <= frame_count; f++) {
        split(frames[f], corner, " ")
        for (x = corner[1]; x <= corner[3]; x++) map[corner[2], x] = map[corner[4], x] = "c"
        for (y = corner[2]; y <= corner[4]; y++) map[y, corner[1]] = map[y, corner[3]] = "c"
      }
      for (y = 0; y < 200; y++) { line = ""; for (x = 0; x < 320; x++) line = line map[y, x]; print line }
    }'
}

# Prints nothing when the maps agree, else how many pixels differ and the first few.
compare_maps() {  # expected actual
  paste -d ' ' "$1" "$2" | awk '
    {
      split($1, expected, ""); split($2, actual, "")
      for (x = 1; x <= 320; x++) if (expected[x] != "*" && expected[x] != actual[x]) {
        if (++wrong <= 8) report = report sprintf("  (%d, %d): expected %s, shown %s\n", x - 1, NR - 1, expected[x], actual[x])
      }
    }
    END { if (wrong) printf "%d pixels differ, for example\n%s", wrong, report }'
}

mkdir -p "$work/shots"
take_shot() {  # name; numbered in order, also when taken in a subshell
  local count
  count=$(find "$work/shots" -name '*.png' | wc -l)
  shot="$work/shots/$(printf '%03d' $((count + 1)))-${1// /-}.png"
  import -window "$window" "$shot"
  [ -n "${MANYFOLD_SHOTS:-}" ] && { mkdir -p "$MANYFOLD_SHOTS"; cp "$shot" "$MANYFOLD_SHOTS/"; }
  return 0
}

# Checks the window against the expected screen once; prints the differences, if any.
screen_differences() {  # name area(x y width height) expected-map
  take_shot "$1"
  picture_map "$shot" $2 >"$work/actual"
  compare_maps "$3" "$work/actual"
}

# Waits up to 10 seconds for the window to show the expected screen.
expect_screen() {  # name area expected-map
  local differences=""
  for _ in $(seq 40); do
    differences=$(screen_differences "$@" 2>&1) || differences="no screenshot: $differences"
    [ -z "$differences" ] && { echo "ok: $1"; return 0; }
    sleep 0.25
  done
  fail "$1: $differences"
}

# Black around the picture: the letterbox bars.
expect_black_bars() {  # name x y width height (the picture's area)
  local window_width window_height x=$2 y=$3 width=$4 height=$5 colours
  read -r window_width window_height <<<"$(window_size)"
  take_shot "$1"
  local bars=()
  [ "$x" -gt 0 ] && bars+=("${x}x${window_height}+0+0" "${x}x${window_height}+$((x + width))+0")
  [ "$y" -gt 0 ] && bars+=("${window_width}x${y}+0+0" "${window_width}x${y}+0+$((y + height))")
  for bar in "${bars[@]}"; do
    colours=$(convert "$shot" -crop "$bar" +repage -unique-colors -depth 8 txt:- | tail -n +2)
    [ "$(wc -l <<<"$colours")" = 1 ] && grep -q '#000000' <<<"$colours" || fail "$1: the bar $bar is not all black"
  done
  echo "ok: $1"
}

# Printed at row 10, column 10, the notice does not fit in what is left of the row and starts on the next.
caps_lock_notice="$work/caps_lock_notice"
expected_map >"$caps_lock_notice" <<'EOF'
text 11 1 CAPS LOCK ON, THEN PRESS ANY KEY.
EOF

# The title: its frame and "MANYFOLD" are checked; the version, credit and start lines are not.
title="$work/title"
expected_map >"$title" <<'EOF'
ignore 1 1 40
text 5 11 MANYFOLD
ignore 7 9 32
ignore 21 1 40
frame 60 20 260 60
EOF

stop_screen="$work/stop_screen"
expected_map >"$stop_screen" <<'EOF'
text 9 1 STOPPED AT QUESTION  0
ignore 20 1 40
EOF

# --- run 1: the screens, the shapes, the teacher key -------------------------------------------------------
start_program
read -r width height <<<"$(window_size)"
[ $((width * 3)) -eq $((height * 4)) ] || fail "the window starts at ${width}x${height}, not 4:3"
# 85% of the 1280x1024 desktop, at 4:3.
[ "$width" -eq 1088 ] && [ "$height" -eq 816 ] || fail "the window starts at ${width}x${height}, not 1088x816"
echo "ok: the window opens at ${width}x${height}"

expect_screen "caps-lock notice" "$(classic_area "$width" "$height")" "$caps_lock_notice"
xdotool key --clearmodifiers a
expect_screen "title at 4:3" "$(classic_area "$width" "$height")" "$title"

xdotool windowsize "$window" 1000 600
read -r width height <<<"$(window_size)"
[ "$width" -eq 1000 ] && [ "$height" -eq 600 ] || fail "the window did not take the size 1000x600"
area=$(classic_area "$width" "$height")
expect_screen "title at 4:3 in a wide window" "$area" "$title"
expect_black_bars "black bars beside the 4:3 title" $area

xdotool key --clearmodifiers ctrl+p
area=$(square_area "$width" "$height")
expect_screen "title in square pixels" "$area" "$title"
expect_black_bars "black bars beside the square title" $area
xdotool key --clearmodifiers ctrl+p
expect_screen "title at 4:3 again" "$(classic_area "$width" "$height")" "$title"

# Lower case "s" and keys without a character leave the title where it is.
xdotool key --clearmodifiers s Left F1
sleep 0.3
expect_screen "title after keys that do not start the lesson" "$(classic_area "$width" "$height")" "$title"

# Waiting for a key, every thread of the program sleeps: none is switched in or out (a busy wait, a timer
# or a polling thread would be).
context_switches() {
  cat /proc/"$program_pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { total += $2 } END { print total }'
}
expect_at_rest() {  # what the program is waiting at
  local before
  sleep 0.5
  before=$(context_switches)
  sleep 2
  [ "$(context_switches)" -eq "$before" ] || fail "waiting at $1, threads woke $(($(context_switches) - before)) times in 2 s"
  echo "ok: waiting at $1, every thread sleeps"
}
expect_at_rest "the title"

# The stop screen may last only a moment before the teacher's menu follows it. The program is stopped
# (SIGSTOP) for every screenshot and let run for a few milliseconds between them, so none of it is missed.
xdotool key --clearmodifiers F10
area=$(classic_area "$width" "$height")
seen=""
for _ in $(seq 400); do
  program_running || fail "the program ended after F10 instead of showing the stop screen"
  kill -STOP "$program_pid"
  differences=$(screen_differences "after F10" "$area" "$stop_screen" 2>&1) || differences="no screenshot: $differences"
  kill -CONT "$program_pid"
  [ -z "$differences" ] && { seen=yes; break; }
  sleep 0.01
done
[ -n "$seen" ] || fail "after F10: $differences"
echo "ok: the stop screen after F10"

# During the stop or at the teacher's menu, a request to close saves what is unsaved and ends the program.
kill -TERM "$program_pid"
wait_for_end
[ "$status" = 0 ] || fail "after SIGTERM at the stop the program ended with: $status"
echo "ok: SIGTERM after the stop closes the program"

# --- runs 2 and 3: a request to close from outside ends the program cleanly --------------------------------
for signal in HUP TERM; do
  start_program
  read -r width height <<<"$(window_size)"
  expect_screen "caps-lock notice before SIG$signal" "$(classic_area "$width" "$height")" "$caps_lock_notice"
  kill -"$signal" "$program_pid"
  wait_for_end
  [ "$status" = 0 ] || fail "after SIG$signal the program ended with: $status"
  echo "ok: SIG$signal closes the program"
done

# --- run 4: the login prompt's blinking cursor, also in the smallest window ---------------------------------
login_prompt="$work/login_prompt"
expected_map >"$login_prompt" <<'EOF'
text 10 2 WRITE YOUR LOGIN NAME, PLEASE.
text 12 1 FOR EXAMPLE: BRENAX.03
text 13 1 ?
ignore 13 3 3
EOF
typed_name="$work/typed_name"
expected_map >"$typed_name" <<'EOF'
text 10 2 WRITE YOUR LOGIN NAME, PLEASE.
text 12 1 FOR EXAMPLE: BRENAX.03
text 13 1 ? BREN
ignore 13 7 7
EOF

# The lowest pixel row of a text cell in the last screenshot, as 8 letters: wwwwwwww is the underline cursor.
cell_underline() {  # area row column
  picture_map "$shot" $1 | sed -n "$(($2 * 8))p" | cut -c "$(($3 * 8 - 7))-$(($3 * 8))"
}

# Screenshots until the underline has been seen both shown and hidden.
expect_blinking_cursor() {  # name area row column
  local shown="" hidden="" underline
  for _ in $(seq 40); do
    take_shot "$1"
    underline=$(cell_underline "$2" "$3" "$4")
    [ "$underline" = wwwwwwww ] && shown=yes
    [ "$underline" = kkkkkkkk ] && hidden=yes
    [ -n "$shown" ] && [ -n "$hidden" ] && { echo "ok: $1"; return 0; }
    sleep 0.05
  done
  fail "$1: the underline at row $3, column $4 was not seen both shown (${shown:-no}) and hidden (${hidden:-no})"
}

# From the caps-lock notice to the login prompt; sets `area`, where the picture stands.
reach_login_prompt() {
  read -r width height <<<"$(window_size)"
  area=$(classic_area "$width" "$height")
  xdotool key --clearmodifiers a
  expect_screen "title" "$area" "$title"
  xdotool key --clearmodifiers S
  expect_screen "login prompt" "$area" "$login_prompt"
}

# The bell rings with the machine's own sound here, or with none: either way standard error stays empty.
SDL_AUDIODRIVER="" start_program
reach_login_prompt
expect_blinking_cursor "the cursor blinks at the login prompt" "$area" 13 3
xdotool key --clearmodifiers Return
sleep 0.5
[ ! -s "$work/stderr" ] || fail "the bell wrote on standard error"
echo "ok: the bell says nothing on standard error"
xdotool type --delay 50 BREN
expect_screen "the typed name" "$area" "$typed_name"
expect_blinking_cursor "the cursor blinks after the typed name" "$area" 13 7

xdotool windowsize "$window" 320 200
expect_screen "the typed name in the smallest window" "0 0 320 200" "$typed_name"
expect_blinking_cursor "the cursor blinks in the smallest window" "0 0 320 200" 13 7

kill -TERM "$program_pid"
wait_for_end

# --- runs 5 to 8: a lesson under way is saved when it is closed from outside --------------------------------
first_question="$work/first_question"
{
  for row in $(seq 1 19) $(seq 21 25); do echo "ignore $row 1 40"; done
  echo "text 20 1   ES        S          IES       OTHER"
} | expected_map >"$first_question"

# From the typed login name to the first question: ENTER, class OPA, the instructions, the speed (1 to 3).
finish_sign_in() {
  xdotool key --clearmodifiers Return
  sleep 0.3
  xdotool type --delay 50 OPA
  xdotool key --clearmodifiers Return
  sleep 0.3
  xdotool key --clearmodifiers C
  sleep 0.3
  xdotool key --clearmodifiers "$1" Return
}

# From the caps-lock notice to the first question, as BRENAX.03 of class OPA at medium speed.
sign_in() {
  reach_login_prompt
  xdotool type --delay 50 BRENAX.03
  finish_sign_in 2
  expect_screen "the first question" "$area" "$first_question"
}

# The program ended as a close ends it: status 0, the lesson's score file, and standard error as given.
expect_closed_and_saved() {  # how it was closed, the standard error expected
  wait_for_end
  [ "$status" = 0 ] || fail "after $1 the program ended with: $status; standard error: $(cat "$work/stderr")"
  [ -f "$work/lesson/ABRENAX.KVX" ] || fail "after $1 no score file was written"
  [ "$(wc -l <"$work/lesson/ABRENAX.KVX")" -eq 101 ] || fail "after $1 the score file is not whole"
  [ "$(cat "$work/stderr")" = "$2" ] || fail "after $1 standard error says: $(cat "$work/stderr")"
  echo "ok: $1 saves the lesson and ends the program"
}

start_program
sign_in
kill -QUIT "$program_pid"
expect_closed_and_saved "SIGQUIT" ""

start_program
sign_in
xdotool windowclose "$window"
expect_closed_and_saved "xdotool windowclose" \
  "manyfold: the window was destroyed from outside; the lesson is closed as if it were closed"

display_lost="manyfold: the connection to the display was lost; the lesson is closed as if the window were closed"
start_program
sign_in
xdotool windowkill "$window"
expect_closed_and_saved "xdotool windowkill" "$display_lost"

# --- the caps-lock notice in the title bar; a key held down answers one question ----------------------------
# Slow speed: the marker stays 1.8 seconds on each choice. BEACH takes ES, choice 1: the held key answers it
# right, and its repeats come while the word climbs; the pronunciation marker must then walk on unanswered.
spelling_on_first_choice="$work/spelling_on_first_choice"
{
  for row in $(seq 1 18) $(seq 21 25); do echo "ignore $row 1 40"; done
  echo "text 19 1  XXXXX"
  echo "ignore 19 7 40"
  echo "text 20 1   ES        S          IES       OTHER"
} | expected_map >"$spelling_on_first_choice"
pronunciation_question="$work/pronunciation_question"
{
  for row in $(seq 1 19) $(seq 21 25); do echo "ignore $row 1 40"; done
  echo "text 20 1    S         Z          EZ       OTHER"
} | expected_map >"$pronunciation_question"

window_title() { xdotool getwindowname "$window"; }
expect_title() {  # what the window's title must become, why
  for _ in $(seq 50); do
    [ "$(window_title)" = "$1" ] && { echo "ok: $2"; return 0; }
    sleep 0.1
  done
  fail "$2: the window's title is [$(window_title)], not [$1]"
}

start_program
reach_login_prompt
xdotool type --delay 50 b
expect_title "Manyfold - CAPS LOCK IS OFF: THE ANSWERS ARE IN CAPITALS" "a lower-case letter in a line shows the notice"
xdotool key --clearmodifiers BackSpace
xdotool type --delay 50 BRENAX.03
expect_title "Manyfold - to leave: F10, then 1 and ENTER" "a capital takes the notice away, and the way out is back"
finish_sign_in 1
expect_screen "the spelling marker on its first choice" "$area" "$spelling_on_first_choice"
# The press, then 14 repeats of a key held for half a second: SDL marks each further press of a key that is
# down as a repeat.
xdotool keydown k
for _ in $(seq 14); do
  sleep 0.033
  xdotool keydown k
done
xdotool keyup k
expect_screen "the pronunciation question after the climb" "$area" "$pronunciation_question"
sleep 2  # the marker walks on past its first choices
xdotool key --clearmodifiers F10
sleep 3  # the flashes, then the save
kill -TERM "$program_pid"
wait_for_end
held_line=$(sed -n 2p "$work/lesson/ABRENAX.KVX" | tr -d '\r')
[ "$held_line" = " 1. BEACH TURKEY HAS MANY ------.  1 RIGHT//" ] ||
  fail "a key held down answered more than the spelling question; the item's line is [$held_line]"
echo "ok: a key held down answers one question"

# Last, as it takes the display with it.
start_program
sign_in
kill "$xvfb_pid"
xvfb_pid=""
expect_closed_and_saved "the X server ending" "$display_lost"

echo "PASS"
