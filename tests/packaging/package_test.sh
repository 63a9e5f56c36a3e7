#!/usr/bin/env bash
# The Debian package that `make package` built: exactly one .deb; unpacked (dpkg-deb -x), each of its
# programs answers --version with the package's version; its Depends names exactly the packages of the
# libraries that the programs and the modules link; it holds what a lab needs and nothing that apt
# remove would leave behind; lintian finds no error.
# Usage: package_test.sh BUILD_FOLDER VERSION PROGRAM...
set -euo pipefail

build=$1 version=$2
shift 2
programs=("$@")
fail() { echo "FAIL: $*"; exit 1; }

shopt -s nullglob
packages=("$build"/manyfold_*.deb)
if [[ ${#packages[@]} -eq 0 ]]; then
  echo "SKIP: no package in $build (make package builds it; make test does too)"
  exit 77
fi
[[ ${#packages[@]} -eq 1 ]] || fail "more than one package: ${packages[*]}"
deb=${packages[0]}
[[ "$(basename "$deb")" == "manyfold_${version}_amd64.deb" ]] || fail "the package is named $(basename "$deb")"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "Version: $(dpkg-deb -f "$deb" Version)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

echo "each program's --version"
for program in "${programs[@]}"; do
  file="$work/root/usr/bin/$program"
  [[ -x "$file" ]] || fail "$program is not in the package"
  [[ "$("$file" --version)" == "$program $version" ]] || fail "$program --version said: $("$file" --version)"
done

echo "what a lab needs is in it"
module=$(find "$work/root/usr/lib" -name manyfold-window.so)
[[ -n "$module" ]] || fail "the window module is missing"
[[ -n "$(find "$work/root/usr/lib" -name manyfold-class-client.so)" ]] || fail "the class client's module is missing"
for file in usr/share/applications/manyfold.desktop usr/share/icons/hicolor/48x48/apps/manyfold.png \
            usr/share/icons/hicolor/128x128/apps/manyfold.png usr/share/icons/hicolor/scalable/apps/manyfold.svg \
            usr/share/metainfo/org.example.manyfold.metainfo.xml usr/share/manyfold/screenshots/title-screen.png \
            usr/share/doc/manyfold/copyright usr/share/doc/manyfold/changelog.gz usr/share/doc/manyfold/CHANGELOG.md \
            usr/share/doc/manyfold/README.md usr/share/doc/manyfold/docs/architecture.md \
            usr/share/doc/manyfold/examples/manyfold.conf; do
  [[ -f "$work/root/$file" ]] || fail "$file is missing"
done
for program in "${programs[@]}"; do
  [[ -f "$work/root/usr/share/man/man1/$program.1.gz" ]] || fail "the man page of $program is missing"
done
[[ -s "$work/root/usr/share/manyfold/manyfold-speech.bin" ]] || fail "the recorded words are missing"
if [[ " ${programs[*]} " == *" manyfold-class "* ]]; then
  for file in index.html manyfold.js manyfold.wasm manyfold.wasm.js manyfold-speech.bin service_worker.js \
              manifest.webmanifest icon-192.png icon-512.png; do
    [[ -f "$work/root/usr/share/manyfold/web/$file" ]] || fail "the browser lesson's $file is missing"
  done
  cmp -s "$work/root/usr/share/manyfold/web/manyfold-speech.bin" "$work/root/usr/share/manyfold/manyfold-speech.bin" ||
    fail "the browser lesson's recorded words are not the program's"
fi

echo "the software centre's entry and the icons"
[[ "$(identify -format '%wx%h' "$work/root/usr/share/icons/hicolor/128x128/apps/manyfold.png")" == 128x128 ]] ||
  fail "the 128 px icon is not 128 by 128"
xmllint --noout "$work/root/usr/share/icons/hicolor/scalable/apps/manyfold.svg" || fail "the SVG icon is not XML"
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/org.example.manyfold.metainfo.xml" ||
  fail "appstreamcli validate refuses the metainfo"
grep -q '<launchable type="desktop-id">manyfold.desktop</launchable>' \
  "$work/root/usr/share/metainfo/org.example.manyfold.metainfo.xml" || fail "the metainfo names no desktop entry"

echo "apt remove leaves nothing behind: every file is under /usr, no conffile, no maintainer script"
outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z "$outside" ]] || fail "files outside /usr: $outside"
dpkg-deb -e "$deb" "$work/control"
extra=$(cd "$work/control" && ls | grep -vx -e control -e md5sums || true)
[[ -z "$extra" ]] || fail "the package has $(echo $extra), which apt remove would leave to act on"

echo "Depends against the libraries linked"
linked_packages() {
  local file library path
  for file in "$@"; do
    objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }'
  done | sort -u | while read -r library; do
    path=$(ldconfig -p | awk -v name="$library" '$1 == name && /x86-64/ { print $NF; exit }')
    [[ -n "$path" ]] || { echo "unknown:$library"; continue; }
    # The package that holds the library (through its link, as /lib is /usr/lib on a merged system).
    dpkg -S "$(realpath "$path")" 2>/dev/null | head -1 | cut -d: -f1 ||
      dpkg -S "$path" | head -1 | cut -d: -f1
  done | sort -u
}
binaries=("$module" "$(find "$work/root/usr/lib" -name manyfold-class-client.so)")
for program in "${programs[@]}"; do binaries+=("$work/root/usr/bin/$program"); done
expected=$(linked_packages "${binaries[@]}")
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
[[ -n "$expected" && "$depends" == "$expected" ]] || fail "Depends names $(echo $depends) but the programs link $(echo $expected)"
echo "  $(echo $depends)"

echo "lintian"
lintian --fail-on error,warning "$deb" 2>/dev/null >"$work/lintian.txt" || { cat "$work/lintian.txt"; fail "lintian found errors or warnings"; }
cat "$work/lintian.txt"
echo "PASS"
