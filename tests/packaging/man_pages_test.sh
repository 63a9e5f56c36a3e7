#!/usr/bin/env bash
# The man pages the build made from each program's --help: each one is there, names its program, and man
# reads it without a warning.
# Usage: man_pages_test.sh MAN_FOLDER PROGRAM...
set -euo pipefail

folder=$1
shift
fail() { echo "FAIL: $*"; exit 1; }
command -v man >/dev/null 2>&1 || { echo "SKIP: man is not installed (scripts/setup.sh test installs it)"; exit 77; }
for program in "$@"; do
  page="$folder/$program.1.gz"
  [[ -f "$page" ]] || fail "$page is missing (help2man makes it; scripts/setup.sh test installs help2man)"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "man warns about $program.1: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "$program.1 has no NAME section"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -qE "^ *$program +- " || fail "$program.1 does not name $program"
  # The NAME line's words are not said again in DESCRIPTION (help2man copies --help's summary there).
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
  summary=$(LC_ALL=C.UTF-8 "$(dirname "$folder")/$program" --help | sed -n 2p)
  ! grep -qxF "       $summary" <<<"$text" || fail "$program.1 repeats \"$summary\" in DESCRIPTION"
done
# The lesson's page has its keys and its exit statuses.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$folder/manyfold.1.gz" 2>/dev/null)
for section in KEYS "EXIT STATUS" SETTINGS FILES ENVIRONMENT; do
  grep -qx "$section" <<<"$text" || fail "manyfold.1 has no $section section"
done
grep -q "F10" <<<"$(sed -n '/^KEYS$/,/^EXIT STATUS$/p' <<<"$text")" || fail "manyfold.1's KEYS do not name F10"
echo "PASS"
