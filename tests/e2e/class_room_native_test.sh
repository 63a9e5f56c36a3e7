#!/usr/bin/env bash
# A native lesson in the teacher's room, under tmux against the real manyfold-class on loopback: its notes put
# it on the teacher's board (signing in, then the student at work with its answers), and the teacher's
# "Stop every lesson" reaches it as a stop at once: at a typed line the line is ended first, the lesson
# stops and saves, its file lands in the class folder, and the board says it is saved.
# Usage: class_room_native_test.sh path/to/manyfold path/to/manyfold-class
set -euo pipefail

program=$(realpath "$1")
class_program=$(realpath "$2")
export LC_ALL=C
readonly screen_top=2 screen_left=20
readonly session=room
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
stderr_file="$work/stderr.txt"
server_pid=""
trap '[[ -z "$server_pid" ]] || kill "$server_pid" 2>/dev/null || true; tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir "$work/class" "$work/local"
"$class_program" --folder "$work/class" --port 0 --bind 127.0.0.1 --key-file "$work/teacher.key" >"$work/server.txt" 2>&1 &
server_pid=$!
wait_until "the class server" grep -q '^teacher: ' "$work/server.txt"
teacher=$(sed -n 's/^teacher: //p' "$work/server.txt")
origin=${teacher%%/teacher*}
key=${teacher##*key=}

# The teacher's board as the teacher's page gets it: the first event of the stream, as JSON.
board() {
  python3 - "$origin/teacher/events?key=$key" <<'PYTHON'
import json, sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=10) as stream:
    for line in stream:
        line = line.decode()
        if line.startswith("data: "):
            print(json.dumps(json.loads(line[6:])["lessons"], separators=(",", ":")))
            break
PYTHON
}
board_shows() { board | grep -qF -- "$1"; }
stop_every_lesson() {
  python3 - "$origin/teacher/stop?key=$key" <<'PYTHON'
import sys, urllib.request
request = urllib.request.Request(sys.argv[1], data=b'{"all":true}', headers={"Content-Type": "application/json"})
print(urllib.request.urlopen(request, timeout=10).read().decode())
PYTHON
}

tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$work" \
  "'$program' --terminal --folder '$work/local' --class $origin/ 2>'$stderr_file'; exec sleep 600"

echo "the lesson is on the teacher's board from its start, and each answer comes as it is given"
reach_title
wait_until "the lesson on the board" board_shows '"state":"signing-in"'
sign_in BRENAX.03 OPC
keys C
wait_until "the speeds" shows "3. FAST"
keys 2 Enter
stop_marker_on "$spelling_legend" 3  # BEACH is ES: a wrong answer
wait_until "the answer on the board" board_shows '"wrongOnItem":1'
board_shows '"login":"BRENAX.0"' || fail "the board shows $(board)"

echo "\"Stop every lesson\" stops it at a typed line, and its file lands"
stop_marker_on "$spelling_legend" 1
stop_marker_on "$sound_legend" 3
wait_until "the sentence" sentence_prompt
keys -l "BEA"
[[ "$(stop_every_lesson)" == '{"reached":1}' ]] || fail "the stop reached $(stop_every_lesson)"
wait_until "the stop screen" shows "STOPPED AT QUESTION  1"
wait_until "the teacher's menu" shows "YOUR CHOICE: ?"
wait_until "the file in the class folder" test -s "$work/class/CBRENAX.KVX"
cmp "$work/local/CBRENAX.KVX" "$work/class/CBRENAX.KVX" || fail "the class folder's file is not the lesson's"
first_item=$(grep -a "BEACH" "$work/class/CBRENAX.KVX" | tr -d '\r')
[[ "$first_item" == *" RIGHT//" ]] || fail "the half-typed line was logged: $first_item"
wait_until "the lesson saved on the board" board_shows '"state":"saved"'
keys 1 Enter
echo "ok"
