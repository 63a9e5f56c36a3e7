#!/usr/bin/env bash
# manyfold-class.service from the package that `make package` built: systemd-analyze verify passes it; its
# ExecStart, run as systemd runs it (as root, with a clean environment and its state folder), reads the
# [class-server] group of /etc/manyfold.conf, serves the room as the account named there and never as root,
# serves the students' page, and writes the teacher's address into a file that only the teachers' group
# reads; an account of root is refused. /etc and /run/manyfold-class are scratch layers in a mount namespace
# of the test's own, so the accounts it makes never reach the machine's /etc.
# Usage: service_test.sh BUILD_FOLDER    (the folder that holds manyfold_*.deb)
set -euo pipefail

build=$1
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
shopt -s nullglob
packages=("$build"/manyfold_*.deb)
[[ ${#packages[@]} -eq 1 ]] || skip "no single package in $build (make package builds it)"
[[ "$(id -u)" -eq 0 ]] || skip "the service starts as root"
command -v useradd >/dev/null && command -v systemd-analyze >/dev/null || skip "no useradd or systemd-analyze"

work=$(mktemp -d)
chmod 755 "$work"  # the service's account reads the unpacked programs and the page
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "${packages[0]}" "$work/root"
unit="$work/root/usr/lib/systemd/system/manyfold-class.service"
[[ -f "$unit" ]] || fail "the package holds no manyfold-class.service"

echo "systemd-analyze verify"
# The unit names /usr/bin/manyfold-class, which is unpacked here: verify checks a copy that names it there.
mkdir "$work/unit"
sed "s|^ExecStart=/usr/bin/|ExecStart=$work/root/usr/bin/|" "$unit" >"$work/unit/manyfold-class.service"
verify=$(systemd-analyze verify --man=no "$work/unit/manyfold-class.service" 2>&1) || fail "systemd-analyze verify: $verify"
[[ -z "$verify" ]] || fail "systemd-analyze verify says: $verify"
grep -qx "ExecStart=/usr/bin/manyfold-class --service" "$unit" || fail "ExecStart is $(grep ExecStart "$unit")"
[[ ! -e "$work/root/etc" ]] || fail "the package enables the service (it holds /etc)"

probe='mount -t tmpfs none "$work/layer" && mkdir "$work/layer/u" "$work/layer/w" &&
       mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/layer/u,workdir=$work/layer/w" /etc'
mkdir -p "$work/layer"
work=$work unshare --mount --propagation private bash -c "$probe" 2>/dev/null ||
  skip "no mount namespace with an overlay over /etc can be made here"

# What runs in the namespace: the accounts, the machine's settings, then the ExecStart line as systemd runs
# it, as root with only its own environment.
cat >"$work/inside.sh" <<'SCRIPT'
set -euo pipefail
mount -t tmpfs none "$work/layer"
mkdir "$work/layer/u" "$work/layer/w" "$work/layer/run"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/layer/u,workdir=$work/layer/w" /etc
mkdir -p /run/manyfold-class
mount --bind "$work/layer/run" /run/manyfold-class
useradd --system --no-create-home --home-dir /nonexistent --user-group mfclass
groupadd teachers7b
mkdir "$work/class" "$work/state"
chown mfclass: "$work/class"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
start() {
  env -i PATH=/usr/bin:/bin STATE_DIRECTORY="$work/state" RUNTIME_DIRECTORY=/run/manyfold-class \
    "$work/root${exec_start%% *}" ${exec_start#* } >"$work/journal.txt" 2>&1 &
  server=$!
}

printf 'folder = /tmp\n[class-server]\naccount = root\nfolder = %s\nport = 0\naddress = 127.0.0.1\n' "$work/class" \
  >/etc/manyfold.conf
start
wait $server && echo "root was taken" && exit 1
grep -q "never runs as root" "$work/journal.txt" || { echo "for root it said: $(cat "$work/journal.txt")"; exit 1; }

printf 'folder = /tmp\n[class-server]\nfolder = %s\nport = 0\naddress = 127.0.0.1\naccount = mfclass\nteachers = teachers7b\n' \
  "$work/class" >/etc/manyfold.conf
start
# The page's files are compressed at start, which a busy machine makes slow.
for _ in $(seq 600); do [[ -s /run/manyfold-class/teacher-address ]] || ! kill -0 $server 2>/dev/null && break; sleep 0.1; done
teacher=$(cat /run/manyfold-class/teacher-address)
[[ "$teacher" == http://127.0.0.1:*/teacher* ]] ||
  { echo "the address file holds: [$teacher]; the journal: $(cat "$work/journal.txt")"; exit 1; }
grep -qF "teacher: $teacher" "$work/journal.txt" || { echo "the journal has no teacher's address"; exit 1; }
echo "owner $(stat -c '%U:%G %a' /run/manyfold-class/teacher-address)"
echo "runs as $(ps -o user= -p $server)"
echo "state $(stat -c '%U %a' "$work/state")"
students=${teacher%%teacher*}
/usr/bin/python3 -c 'import sys, urllib.request; page = urllib.request.urlopen(sys.argv[1], timeout=10).read(); sys.exit(0 if b"<html" in page.lower() else 1)' "$students" ||
  { echo "the students' page was not served"; exit 1; }
echo "page served"
kill -TERM $server
wait $server && echo "stopped"
SCRIPT
said=$(work=$work unit=$unit unshare --mount --propagation private bash "$work/inside.sh" 2>&1) ||
  fail "$said"
rmdir /run/manyfold-class 2>/dev/null || true
echo "$said"
grep -qx "owner mfclass:teachers7b 640" <<<"$said" || fail "the address file is not the teachers' group's alone"
grep -qx "runs as mfclass" <<<"$said" || fail "the server does not run as its account"
grep -qx "state mfclass 700" <<<"$said" || fail "the state folder is not the account's alone"
grep -qx "stopped" <<<"$said" || fail "SIGTERM did not stop it cleanly"
! grep -q mfclass /etc/passwd || fail "the test's account reached the machine's /etc"
echo "PASS"
