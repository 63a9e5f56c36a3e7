#!/usr/bin/env bash
# `make install` and `make uninstall` (scripts/install.sh) with a PREFIX and a DESTDIR: everything lands
# under DESTDIR/PREFIX and nowhere else, the installed program runs, and uninstalling removes every file and
# every folder the install made, while a folder that was there before, and a file of someone else's in it,
# stay.
# Usage: install_test.sh path/to/scripts/install.sh BUILD_FOLDER    (the lists of the install land in the build
#        folder, as `make install` keeps them, and go with the uninstall)
set -euo pipefail

install_script=$1 build=$2
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
destdir="$work/stage" prefix=/opt/manyfold-test
mkdir -p "$destdir$prefix/share/applications"
echo other >"$destdir$prefix/share/applications/other.desktop"

bash "$install_script" install "$build" "$destdir" "$prefix" >/dev/null
outside=$(cd "$destdir" && find . -mindepth 1 -maxdepth 1 ! -name opt)
[[ -z "$outside" ]] || fail "installed outside the prefix: $outside"
"$destdir$prefix/bin/manyfold" --version | grep -q '^manyfold ' || fail "the installed program does not run"
[[ -n "$(find "$destdir$prefix/lib" -name manyfold-window.so)" ]] || fail "the window module is missing"
[[ -f "$destdir$prefix/share/applications/manyfold.desktop" ]] || fail "the desktop entry is missing"

bash "$install_script" uninstall "$build" >/dev/null
left=$(cd "$destdir" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ "$left" == "./opt ./opt/manyfold-test ./opt/manyfold-test/share ./opt/manyfold-test/share/applications ./opt/manyfold-test/share/applications/other.desktop " ]] ||
  fail "after uninstall: $left"
echo "PASS"
