#!/usr/bin/env bash
# The source package: `dpkg-buildpackage -us -uc -b` on a clean copy of the sources (the files git tracks)
# gives a .deb with the same files, modes and folders as the one `make package` built, and lintian finds
# neither an error nor a warning in it. Built twice, in two folders of different paths, the two .debs are
# byte for byte the same, and so are the two that `make package` makes there (diffoscope, where it is
# installed, says how they differ when they do). debian/changelog and CMakeLists.txt name one release.
# Usage: source_package_test.sh SOURCE_FOLDER BUILD_FOLDER JOBS   (BUILD_FOLDER holds make package's .deb)
set -euo pipefail

source=$1 build=$2 jobs=${3:-2}
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null ||
  skip "no dpkg-buildpackage or debhelper (scripts/setup.sh test installs them)"
command -v git >/dev/null && git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || skip "the sources are not a git checkout"
shopt -s nullglob
made=("$build"/manyfold_*.deb)
[[ ${#made[@]} -eq 1 ]] || skip "no single package in $build (make package builds it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two folders whose paths differ in name and depth, each with a clean copy of the tracked files.
folders=("$work/one/manyfold" "$work/a-second-place/deeper/manyfold")
for folder in "${folders[@]}"; do
  mkdir -p "$folder"
  (cd "$source" && git ls-files -z | tar --null -T - -c) | tar -x -C "$folder"
done
echo "one release"
version=$(sed -n 's/^project(manyfold VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
epoch=$(sed -n 's/^set(MANYFOLD_RELEASE_EPOCH \([0-9]*\).*/\1/p' "$source/packaging/CMakeLists.txt")
[[ "$(dpkg-parsechangelog -l "$source/debian/changelog" -SVersion)" == "$version" ]] ||
  fail "debian/changelog is not of version $version"
[[ "$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)" == "$epoch" ]] ||
  fail "debian/changelog's date is not MANYFOLD_RELEASE_EPOCH ($epoch)"

echo "dpkg-buildpackage, then make package, in ${folders[0]} and ${folders[1]}"
each_jobs=$(( (jobs + 1) / 2 ))
pids=()
for folder in "${folders[@]}"; do
  (cd "$folder" && DEB_BUILD_OPTIONS="parallel=$each_jobs" dpkg-buildpackage -us -uc -b && make package JOBS=$each_jobs) \
    >"$folder.log" 2>&1 &
  pids+=($!)
done
for index in 0 1; do
  wait "${pids[$index]}" || { tail -40 "${folders[$index]}.log"; fail "the build failed in ${folders[$index]}"; }
done
first=$(dirname "${folders[0]}")/$(basename "${made[0]}")
second=$(dirname "${folders[1]}")/$(basename "${made[0]}")
[[ -f "$first" && -f "$second" ]] || fail "dpkg-buildpackage made no $(basename "${made[0]}")"

echo "the same files as make package's"
# By name: CPack and dpkg-deb order a folder's symbolic links among its files differently.
listing() { dpkg-deb -c "$1" | awk '$6 != "./" { print $1, $6 }' | LC_ALL=C sort -k2; }
difference=$(diff <(listing "${made[0]}") <(listing "$first")) || fail "the file lists differ:
$difference"
echo "  $(listing "$first" | wc -l) files and folders"

echo "reproducible"
same() {
  if ! cmp "$1" "$2"; then
    if command -v diffoscope >/dev/null; then diffoscope "$1" "$2" | head -80; fi
    fail "two builds of the same sources differ: $1 and $2"
  fi
  echo "  $3: $(sha256sum <"$1" | cut -c1-16)... both"
}
same "$first" "$second" dpkg-buildpackage
same "${folders[0]}/build/$(basename "${made[0]}")" "${folders[1]}/build/$(basename "${made[0]}")" "make package"

echo "lintian"
lintian --fail-on error,warning "$first" >"$work/lintian.txt" 2>/dev/null || { cat "$work/lintian.txt"; fail "lintian"; }
cat "$work/lintian.txt"
echo "PASS"
