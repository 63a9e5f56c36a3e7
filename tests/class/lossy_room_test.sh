#!/usr/bin/env bash
# A lossy room: twenty machines, each in a network namespace of the test's own, on a bridge with the class
# server's namespace. Each machine's packets are dropped at a rate of its own from 10 to 30 % (nftables,
# both ways), and a while after the first saves the server is cut off for 30 s. Each machine runs the
# native program's sender (room_client) with three students saved twice in one run. Every student's file
# must arrive exactly once: the class folder holds each last save byte for byte, nothing in "earlier", no
# second name. Needs the superuser, ip and nft; skipped (77) with the reason where namespaces cannot be made.
# Usage: lossy_room_test.sh CLASS_PROGRAM ROOM_CLIENT
set -euo pipefail

class_program=$(realpath "$1")
room_client=$(realpath "$2")
readonly machines=20 partition_seconds=30 client_seconds=240
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "network namespaces need the superuser (CI runs as root)"
for tool in ip nft; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup.sh installs it)"
done

work=$(mktemp -d)
prefix="mfroom$$"
server_ns="$prefix-s"
namespaces=()
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for ns in "${namespaces[@]}"; do ip netns del "$ns" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$server_ns" 2>"$work/netns.txt" || skip "cannot make a network namespace: $(cat "$work/netns.txt")"
namespaces+=("$server_ns")
in_server() { ip netns exec "$server_ns" "$@"; }
in_server ip link set lo up
in_server ip link add room type bridge
in_server ip addr add 10.77.0.1/24 dev room
in_server ip link set room up

# Each machine: a namespace, a cable (veth) to the bridge, an address, and its own loss both ways.
for number in $(seq 1 "$machines"); do
  ns="$prefix-$number"
  ip netns add "$ns"
  namespaces+=("$ns")
  ip -n "$ns" link add eth0 type veth peer name "m$number" netns "$server_ns"
  in_server ip link set "m$number" master room up
  ip -n "$ns" addr add "10.77.0.$((10 + number))/24" dev eth0
  ip -n "$ns" link set eth0 up
  ip -n "$ns" link set lo up
  loss=$((10 + (number - 1) * 20 / (machines - 1)))
  ip netns exec "$ns" nft -f - <<NFT
table inet loss {
  chain incoming { type filter hook input priority 0; numgen random mod 100 < $loss drop; }
  chain outgoing { type filter hook output priority 0; numgen random mod 100 < $loss drop; }
}
NFT
done

# The server, on the bridge's address.
mkdir "$work/class" "$work/expected"
# Started without the shell function, so that the pid kept is the server's own (a function in the
# background is a subshell, whose kill would leave the server running).
ip netns exec "$server_ns" "$class_program" --folder "$work/class" --bind 10.77.0.1 --port 0 \
  --key-file "$work/teacher.key" >"$work/server.txt" 2>&1 &
server_pid=$!
pids+=($server_pid)
port=""
for _ in $(seq 200); do
  port=$(sed -nE 's|^teacher: http://10\.77\.0\.1:([0-9]+)/.*|\1|p' "$work/server.txt")
  [[ -n "$port" ]] && break
  sleep 0.05
done
[[ -n "$port" ]] || fail "the class server did not start: $(cat "$work/server.txt")"

echo "$machines machines send, with 10 to 30 % of their packets lost"
clients=()
for number in $(seq 1 "$machines"); do
  ip netns exec "$prefix-$number" "$room_client" "http://10.77.0.1:$port/" "$number" "$work/expected" \
    "$client_seconds" >"$work/client-$number.txt" 2>&1 &
  pids+=($!)
  clients+=($!)
done

sleep 2
echo "the server is cut off for $partition_seconds s"
in_server nft -f - <<NFT
table inet partition {
  chain incoming { type filter hook input priority 0; ip saddr 10.77.0.0/24 drop; }
}
NFT
sleep "$partition_seconds"
in_server nft delete table inet partition
echo "the room is back"

failed=0
for index in "${!clients[@]}"; do
  wait "${clients[$index]}" || { failed=$((failed + 1)); cat "$work/client-$((index + 1)).txt"; }
done
[[ $failed -eq 0 ]] || fail "$failed machines did not have every save confirmed within $client_seconds s"

echo "every file arrived exactly once"
expected=$(cd "$work/expected" && ls | sort)
landed=$(cd "$work/class" && ls | grep -v -e '^uploads\.log$' -e '^\.manyfold-class\.lock$' | sort)
[[ "$landed" == "$expected" ]] || fail "the class folder holds: $(echo $landed)"
[[ $(echo "$expected" | wc -l) -eq $((machines * 3)) ]] || fail "the machines wrote $(echo "$expected" | wc -l) files"
for name in $expected; do
  cmp -s "$work/expected/$name" "$work/class/$name" || fail "$name is not the last save"
done
taken=$(grep -c '"status":200' "$work/class/uploads.log" || true)
echo "$taken uploads answered 200 for $((machines * 6)) saves"
# Ended as a teacher ends it (a coverage build writes its counts then).
kill -TERM "$server_pid"
wait "$server_pid" || fail "the class server ended with status $? at SIGTERM"
echo "PASS"
