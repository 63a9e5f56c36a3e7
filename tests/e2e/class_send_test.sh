#!/usr/bin/env bash
# manyfold --class, the real program under tmux against a tiny class server of the test's own on loopback:
# an address that is not plain http is refused before the lesson; a lesson without a class server maps no
# HTTP, TLS or compression library, one with it loads the class client's module, and without the module it
# says so before the lesson; a server that is down when the lesson saves gets the file later, byte for byte
# the local one; a file that never arrived is told on standard error at the end, and the local file stays
# the record.
# Usage: class_send_test.sh path/to/manyfold path/to/score_sink
set -euo pipefail

program=$(realpath "$1")
sink=$(realpath "$2")
export LC_ALL=C
readonly screen_top=2 screen_left=20
readonly session=send
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
stderr_file="$work/stderr.txt"
sink_pid=""
stop_sink() {
  [[ -n "$sink_pid" ]] || return 0
  kill "$sink_pid" 2>/dev/null || true
  wait "$sink_pid" 2>/dev/null || true
  sink_pid=""
}
trap 'stop_sink; tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

echo "an address that is not plain http"
status=0
"$program" --terminal --class https://10.0.0.5/ </dev/null >"$work/out.txt" 2>"$stderr_file" || status=$?
[[ $status -eq 1 ]] || fail "https gave status $status"
grep -qF "manyfold: the class server speaks plain http on the school's network, not https: https://10.0.0.5/" \
  "$stderr_file" || fail "it said: $(cat "$stderr_file")"

# The libraries the sending maps, which a lesson without a class server must not.
readonly sending_libraries='lib(cpp-httplib|ssl|crypto|z|brotli[a-z]*|microhttpd)\.so'
# The libraries that the running lesson maps.
mapped_libraries() {
  local pid
  pid=$(pgrep -n -f "^$program") || fail "the lesson is not running"
  awk '{ print $6 }' "/proc/$pid/maps" | sort -u
}

echo "a lesson without a class server maps nothing of the sending"
tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$work" "'$program' --terminal 2>'$stderr_file'; exec sleep 600"
wait_until "the caps-lock notice" shows "CAPS LOCK ON, THEN PRESS ANY KEY."
mapped=$(mapped_libraries | grep -E "/$sending_libraries" || true)
[[ -z "$mapped" ]] || fail "the lesson maps: $mapped"
tmux_ kill-session -t "$session"

echo "without the class client's module a lesson with a class server says so before it starts"
mkdir "$work/bare"
cp "$program" "$work/bare/manyfold"
status=0
"$work/bare/manyfold" --terminal --class http://127.0.0.1:9/ </dev/null >"$work/out.txt" 2>"$stderr_file" || status=$?
[[ $status -eq 1 ]] || fail "without the module: status $status"
grep -qF "manyfold: cannot send to the class server: its module is missing (" "$stderr_file" ||
  fail "without the module it said: $(cat "$stderr_file")"
grep -qF "$work/bare/manyfold-class-client.so)" "$stderr_file" || fail "it did not say where: $(cat "$stderr_file")"

# Starts the sink on port $1 (0: a free one) into $work/received; sets `sink_port`.
start_sink() {
  mkdir -p "$work/received"
  "$sink" "$1" "$work/received" >"$work/sink.txt" 2>&1 &
  sink_pid=$!
  wait_until "the class server" test -s "$work/sink.txt"
  sink_port=$(head -n 1 "$work/sink.txt")
  [[ "$sink_port" =~ ^[0-9]+$ ]] || fail "the class server said: $(cat "$work/sink.txt")"
}

# A port that no one listens on: the sink's, once it has stopped.
start_sink 0
stop_sink
port=$sink_port
rm -f "$work/sink.txt"

# As wait_until, for up to thirty seconds: the program's next try may be some seconds away.
wait_until_long() {
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.05
  done
  fail "timed out waiting for $*"
}

run_lesson() {
  rm -f "$work/status.txt"
  tmux_ kill-session -t "$session" 2>/dev/null || true  # the last lesson's, ended and waiting
  tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$1" \
    "'$program' --terminal --folder '$1' --class http://127.0.0.1:$port/ 2>'$stderr_file'; echo \$? >'$work/status.txt'; exec sleep 600"
  stop_at_first_item "$2" OPC
  wait_until "the teacher's menu" shows "YOUR CHOICE: ?"
}
end_lesson() {
  keys 1 Enter
  wait_until "the end of the program" test -s "$work/status.txt"
  [[ "$(cat "$work/status.txt")" == 0 ]] || fail "exit status $(cat "$work/status.txt")"
}

echo "a class server that is down when the lesson saves gets the file later"
mkdir "$work/class"
run_lesson "$work/class" BRENAX.1
mapped_libraries | grep -qF "/manyfold-class-client.so" || fail "the lesson did not load the class client's module"
sleep 0.5  # the first try has failed by now: the server is not there
start_sink "$port"
wait_until_long test -s "$work/received/received-1.KVX"
end_lesson
cmp "$work/class/CBRENAX.KVX" "$work/received/received-1.KVX" || fail "the server got other bytes than the local file"
! grep -q "not sent" "$stderr_file" || fail "standard error: $(cat "$stderr_file")"
stop_sink

echo "a file that never arrived is told at the end"
mkdir "$work/alone"
run_lesson "$work/alone" BRENAX.2
end_lesson
grep -qF "manyfold: the score file \"CBRENAX.KVX\" was not sent to the class server http://127.0.0.1:$port/ (cannot reach the class server: " \
  "$stderr_file" || fail "standard error: $(cat "$stderr_file")"
grep -qF "it is saved in $work/alone" "$stderr_file" || fail "standard error: $(cat "$stderr_file")"
[[ -s "$work/alone/CBRENAX.KVX" ]] || fail "the local file is missing"
echo "PASS"
