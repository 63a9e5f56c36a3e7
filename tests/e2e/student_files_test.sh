#!/usr/bin/env bash
# No student's file is lost to another's, on a real disk through --folder (under tmux: sign in, F10 at the
# first item, end the program): BRENAX.1 and BRENAX.2 of OPC share the name CBRENAX.KVX and both keep their
# files; in a class folder with the sticky bit, a file of that name owned by another account stays and the
# lesson takes the next name; a login name holding "/" is saved under its safe form. The old leftover of a
# killed save goes with the next save.
# Usage: student_files_test.sh path/to/manyfold
set -euo pipefail

program=$(realpath "$1")
export LC_ALL=C
readonly screen_top=2 screen_left=20
readonly session=files
# shellcheck source=tmux_screen.bash
source "$(dirname "${BASH_SOURCE[0]}")/tmux_screen.bash"
begin_tmux_test
stderr_file="$work/stderr.txt"
chmod 755 "$work"  # the ordinary account that runs the sticky folder's lesson must reach its folder

# One lesson: sign in as `login` of OPC, F10 at the first item, end the program. `runner` goes before the
# program (an account to run it as). When `new_name` is given, the save's screen must name that file.
lesson() {
  local folder=$1 login=$2 new_name=$3 runner=${4:-}
  rm -f "$work/status.txt"
  tmux_ kill-session -t "$session" 2>/dev/null || true  # the last lesson's, ended and waiting
  tmux_ new-session -d -s "$session" -x 80 -y 30 -c "$folder" \
    "$runner '$program' --terminal --folder '$folder' 2>'$stderr_file'; echo \$? >'$work/status.txt'; exec sleep 600"
  stop_at_first_item "$login" OPC
  if [[ -n "$new_name" ]]; then
    wait_until "the save's screen" shows "THE SCORES WERE SAVED UNDER A NEW NAME."
    shows "FILE: $new_name" || fail "the save's screen does not name $new_name"
    keys x
  fi
  wait_until "the teacher's menu" shows "YOUR CHOICE: ?"
  keys 1 Enter
  wait_until "the end of the program" test -s "$work/status.txt"
  [[ "$(cat "$work/status.txt")" == 0 ]] || fail "$login: exit status $(cat "$work/status.txt")"
}

names_in() { (cd "$1" && ls -A | tr '\n' ' '); }
header_of() { head -n 1 "$1" | tr -d '\r'; }
holds_student() { header_of "$1" | grep -qF "OVERALL SCORES FOR $2: " || fail "$1 does not hold $2's lesson"; }

echo "two students of one file name"
class="$work/class"
mkdir "$class"
# The leftover of a save killed an hour ago; an hour-old hidden file of another kind stays.
touch -d '1 hour ago' "$class/.CBRENAX.KVX.saving-424242" "$class/.notes"
lesson "$class" BRENAX.1 ""
lesson "$class" BRENAX.2 CBRENAX-2.KVX
grep -qF "manyfold: the score file was saved as \"CBRENAX-2.KVX\" in the folder $class: CBRENAX.KVX holds another student's lesson" \
  "$stderr_file" || fail "standard error: $(cat "$stderr_file")"
[[ "$(names_in "$class")" == ".notes CBRENAX-2.KVX CBRENAX.KVX " ]] || fail "the class folder holds: $(names_in "$class")"
holds_student "$class/CBRENAX.KVX" BRENAX.1
holds_student "$class/CBRENAX-2.KVX" BRENAX.2
echo "the second student again replaces only their own file"
lesson "$class" BRENAX.2 CBRENAX-2.KVX
[[ "$(names_in "$class")" == ".notes CBRENAX-2.KVX CBRENAX.KVX " ]] || fail "the class folder holds: $(names_in "$class")"
holds_student "$class/CBRENAX.KVX" BRENAX.1

echo "a sticky class folder where another account owns the file of that name"
sticky="$work/sticky"
mkdir "$sticky"
chmod 1777 "$sticky"
cp "$class/CBRENAX.KVX" "$sticky/CBRENAX.KVX"  # BRENAX.1's own lesson, saved on another account
readonly other_account=64021 this_account=64022
chown "$other_account:$other_account" "$sticky/CBRENAX.KVX"
chmod 644 "$sticky/CBRENAX.KVX"
if [[ $(id -u) -eq 0 ]]; then
  lesson "$sticky" BRENAX.1 CBRENAX-2.KVX "setpriv --reuid=$this_account --regid=$this_account --clear-groups"
  grep -qF "CBRENAX.KVX belongs to another account, which alone may replace it" "$stderr_file" ||
    fail "standard error: $(cat "$stderr_file")"
  ! grep -qi "not permitted" "$stderr_file" || fail "standard error: $(cat "$stderr_file")"
  cmp -s "$class/CBRENAX.KVX" "$sticky/CBRENAX.KVX" || fail "the other account's file was changed"
  [[ "$(stat -c %u "$sticky/CBRENAX-2.KVX")" == "$this_account" ]] || fail "CBRENAX-2.KVX is not the lesson's own"
  holds_student "$sticky/CBRENAX-2.KVX" BRENAX.1
else
  echo "(skipped: a second account needs the superuser)"
fi

echo "a login name holding \"/\""
slash="$work/slash"
mkdir "$slash"
lesson "$slash" BRE/AX.1 CBRE_AX.KVX
[[ "$(names_in "$slash")" == "CBRE_AX.KVX " ]] || fail "the folder holds: $(names_in "$slash")"
header_of "$slash/CBRE_AX.KVX" | grep -q "^CBRE/AX.KVX " || fail "the header: $(header_of "$slash/CBRE_AX.KVX")"
holds_student "$slash/CBRE_AX.KVX" BRE/AX.1
echo "PASS"
