#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing manyfold need, and only those missing,
# and the browser test's npm package (playwright-core, which drives Debian's chromium) into tests/web/.
set -euo pipefail

# libxtst-dev and libxdamage-dev: the bench driver, which the test build compiles, presses keys and watches
# windows through them.
packages=(build-essential cmake pkg-config libsdl2-dev libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev clang-format clang-tidy tmux xvfb xdotool x11-utils imagemagick locales
          emscripten node-acorn chromium python3 libxtst-dev libxdamage-dev)
# The report's tests: its CSV tables opened by LibreOffice Calc, its printed page read back from the PDF.
packages+=(libreoffice-calc-nogui poppler-utils)
# `setup.sh fuzz`: also what the fuzz build needs (clang with libFuzzer).
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
fi

# The exact version of package-lock.json, checked against its hash; it runs no install scripts and
# downloads no browser.
web_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
if [ ! -d "$web_tests/node_modules/playwright-core" ]; then
  npm ci --prefix "$web_tests" --ignore-scripts --no-audit --no-fund --loglevel=error
fi
