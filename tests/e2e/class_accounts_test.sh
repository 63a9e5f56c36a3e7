#!/usr/bin/env bash
# The README's class folder, tried with real accounts: a folder owned by a teachers' group with the setgid
# and sticky bits, named in a machine-wide settings file. Two students each run a lesson in it (under tmux:
# sign in, F10 at the first item, end the program); neither can read, replace or remove the other's score
# file; the teacher's report reads both. Needs root, to make the accounts (skipped otherwise).
# The accounts run copies of the programs in the test's folder, which lies where every account may enter:
# the checkout, or the system's temporary folder, may be in a folder closed to other accounts (mode 0700).
# Usage: class_accounts_test.sh path/to/manyfold path/to/manyfold-report
set -euo pipefail

program=$(realpath "$1")
report=$(realpath "$2")
export LC_ALL=C
if [[ "$(id -u)" -ne 0 ]] || ! command -v useradd >/dev/null 2>&1; then
  echo "SKIP: making the student and teacher accounts needs root"
  exit 77
fi

# The first temporary folder that an account without rights of its own can enter.
open_temporary_folder() {
  local base
  for base in "${TMPDIR:-/tmp}" /var/tmp /dev/shm; do
    if [[ -d "$base" ]] && runuser -u nobody -- test -x "$base" 2>/dev/null; then
      echo "$base"
      return 0
    fi
  done
  return 1
}
if ! TMPDIR=$(open_temporary_folder); then
  echo "SKIP: no temporary folder that other accounts may enter (${TMPDIR:-/tmp}, /var/tmp and /dev/shm are closed)"
  exit 77
fi
export TMPDIR

readonly screen_top=2 screen_left=20
session=accounts
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
stderr_file="$work/stderr.txt"

# Names of this run's own, since other builds may run the same test at the same time.
tag="mf$(printf '%05d' $((RANDOM % 100000)))"
teachers="${tag}teach" anna="${tag}anna" ben="${tag}ben" teacher="${tag}miss"
remove_accounts() {
  for account in "$anna" "$ben" "$teacher"; do userdel "$account" 2>/dev/null || true; done
  groupdel "$teachers" 2>/dev/null || true
  tmux -S "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap remove_accounts EXIT
groupadd "$teachers"
useradd --no-create-home --user-group "$anna"
useradd --no-create-home --user-group "$ben"
useradd --no-create-home --user-group --groups "$teachers" "$teacher"

# The recipe: the teachers' group owns the folder; setgid gives every new file that group; the sticky bit
# keeps each file its owner's to replace or remove; everyone may add files.
chmod 755 "$work"
install -d -m 755 "$work/programs"
install -m 755 "$program" "$report" "$work/programs/"
program="$work/programs/${program##*/}" report="$work/programs/${report##*/}"
class="$work/7b"
install -d -o root -g "$teachers" -m 3777 "$class"
printf '# the lab\nfolder = %s\nfront-end = terminal\n' "$class" >"$work/manyfold.conf"
# A command as one of the accounts, at home, with the lab's settings file as the machine's.
as() {
  local account=$1
  shift
  runuser -u "$account" -- env HOME="$work/home/$account" MANYFOLD_SYSTEM_SETTINGS="$work/manyfold.conf" "$@"
}
for account in "$anna" "$ben" "$teacher"; do
  mkdir -p "$work/home/$account"
  chown "$account" "$work/home/$account"
done
if ! as "$anna" "$program" --version >/dev/null 2>&1; then
  echo "SKIP: the accounts cannot run a program in $work (a folder mounted noexec?): $(as "$anna" "$program" --version 2>&1 | head -1)"
  exit 77
fi
{
  declare -f as
  echo "work='$work'"
  echo "as \"\$1\" '$program' 2>'$stderr_file'"
  echo "echo \$? >'$work/status.txt'"
  echo "exec sleep 600"
} >"$work/lesson.sh"

ended() { test -s "$work/status.txt"; }
lesson_of() {
  local account=$1 login=$2 section=$3
  session="lesson-$account"
  rm -f "$work/status.txt"
  tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$work" "bash '$work/lesson.sh' '$account'"
  begin_lesson 3 "$login" "$section"
  wait_until "the first item" shows "BEACH"
  stop_and_end 1
  [[ "$(cat "$work/status.txt")" == 0 ]] || fail "$account's lesson ended with status $(cat "$work/status.txt")"
}

echo "each student saves"
lesson_of "$anna" ANNA OPA
lesson_of "$ben" BEN OPB
anna_file="$class/AANNA.KVX" ben_file="$class/BBEN.KVX"
session=checks
[[ "$(stat -c '%U %G %a' "$anna_file")" == "$anna $teachers 640" ]] || fail "ANNA's file: $(stat -c '%U %G %a' "$anna_file")"
[[ "$(stat -c '%U %G %a' "$ben_file")" == "$ben $teachers 640" ]] || fail "BEN's file: $(stat -c '%U %G %a' "$ben_file")"
anna_bytes=$(sha256sum <"$anna_file")

echo "neither reads, replaces or removes the other's file"
! as "$ben" cat "$anna_file" >/dev/null 2>&1 || fail "BEN read ANNA's file"
! as "$anna" cat "$ben_file" >/dev/null 2>&1 || fail "ANNA read BEN's file"
! as "$ben" sh -c "echo x >'$anna_file'" 2>/dev/null || fail "BEN wrote into ANNA's file"
! as "$ben" sh -c "echo x >'$class/.ben' && mv -f '$class/.ben' '$anna_file'" 2>/dev/null || fail "BEN replaced ANNA's file"
! as "$ben" rm -f "$anna_file" 2>/dev/null || fail "BEN removed ANNA's file"
[[ "$(sha256sum <"$anna_file")" == "$anna_bytes" ]] || fail "ANNA's file changed"
rm -f "$class/.ben"

echo "the teacher's report reads both"
status=0
as "$teacher" "$report" "$class" >"$work/report.txt" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the report ended with status $status: $(cat "$work/report.txt")"
# Status 0: every score file was read; both students are in it.
grep -qF "2 students, 2 files" "$work/report.txt" || fail "the report said: $(head -3 "$work/report.txt")"
for login in ANNA BEN; do
  grep -qw "$login" "$work/report.txt" || fail "the report has no $login: $(cat "$work/report.txt")"
done
echo "PASS"
