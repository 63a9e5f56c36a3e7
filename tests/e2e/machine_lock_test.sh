#!/usr/bin/env bash
# The real /etc/manyfold.conf locks the class folder: an account's file, MANYFOLD_SYSTEM_SETTINGS (even
# /dev/null) and --folder leave it as the machine has it. /etc is laid over with a scratch layer in a mount
# namespace of the test's own, so the machine's real /etc is never written.
# Usage: machine_lock_test.sh path/to/manyfold
set -euo pipefail

program=$1
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
[[ "$(id -u)" -eq 0 ]] || skip "laying a scratch /etc over the real one needs root"
work=$(mktemp -d)
trap 'umount -l "$work/layer" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/layer" "$work/xdg/manyfold" "$work/class"
echo "folder = /home/al/mine" >"$work/xdg/manyfold/manyfold.conf"

# In the namespace: a scratch upper layer over /etc, the machine's file written there, the program run.
inside=$(cat <<'SCRIPT'
set -e
mount -t tmpfs none "$work/layer"
mkdir "$work/layer/upper" "$work/layer/work"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/layer/upper,workdir=$work/layer/work" /etc
printf '# the lab\nfolder = %s\nlocked = folder\n' "$work/class" >/etc/manyfold.conf
env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_CONFIG_HOME="$work/xdg" MANYFOLD_SYSTEM_SETTINGS=/dev/null \
  "$program" --settings --folder /tmp --terminal
SCRIPT
)
probe='mount -t tmpfs none "$work/layer" && mkdir "$work/layer/u" "$work/layer/w" &&
       mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/layer/u,workdir=$work/layer/w" /etc'
work=$work unshare --mount --propagation private bash -c "$probe" 2>/dev/null ||
  skip "no mount namespace with an overlay over /etc can be made here"
output=$(work=$work program=$program unshare --mount --propagation private bash -c "$inside" 2>"$work/err") ||
  fail "the program failed: $(cat "$work/err")"
[[ ! -e /etc/manyfold.conf || "$(cat /etc/manyfold.conf)" != *"$work"* ]] || fail "the real /etc was written"

expected="folder = $work/class"
grep -q "^$expected *# locked by /etc/manyfold.conf, line 3\$" <<<"$output" || fail "--settings said: $output"
grep -q "^front-end = terminal *# from the command line\$" <<<"$output" || fail "--terminal was not taken: $output"
grep -qx "manyfold: the command line's folder is not taken: locked by /etc/manyfold.conf, line 3 (folder = $work/class)" \
  "$work/err" || fail "standard error said: $(cat "$work/err")"
echo "PASS"
