#!/usr/bin/env bash
# What each kind of work installs (scripts/setup.sh --list): `make run` nothing of the browser build, the
# browser test, the fuzz build, the benchmarks, the lint or the recorded words' generator; the tests everything
# their scripts call for.
# Usage: setup_lists_test.sh path/to/scripts/setup.sh
set -euo pipefail

setup=$1
fail() { echo "FAIL: $*"; exit 1; }
run=$(bash "$setup" --list)
for tool in emscripten chromium clang-14 libclang-rt-14-dev clang-tidy clang-format xvfb npm libxtst-dev \
            libxdamage-dev libbenchmark-dev libgtest-dev lintian festival; do
  ! grep -qx -- "$tool" <<<"$run" || fail "make run would install $tool"
done
for needed in libsdl2-dev libncurses-dev libinih-dev libopusfile-dev cmake; do
  grep -qx -- "$needed" <<<"$run" || fail "make run would not install $needed"
done
test=$(bash "$setup" --list test)
for needed in libgtest-dev tmux xvfb xdotool imagemagick chromium npm emscripten help2man lintian dpkg-dev man-db \
              festival festvox-us-slt-hts opus-tools sox strace; do
  grep -qx -- "$needed" <<<"$test" || fail "make test would not install $needed"
done
grep -qx clang-14 <<<"$(bash "$setup" --list fuzz)" || fail "make fuzz would not install clang-14"
grep -qx libxtst-dev <<<"$(bash "$setup" --list bench)" || fail "make bench would not install libxtst-dev"
grep -qx python3 <<<"$(bash "$setup" --list lint)" || fail "make lint would not install python3"
echo "PASS"
