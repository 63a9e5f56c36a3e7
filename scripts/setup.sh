#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing manyfold need, and only those missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev clang-format clang-tidy tmux xvfb xdotool x11-utils imagemagick locales)

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
