#!/usr/bin/env bash
# The web app's icons beside the page are the icon tool's own drawing at 192 and 512 pixels, byte for byte:
# drawing the icon anew never leaves the page's copies behind.
# Usage: page_icons_test.sh MANYFOLD_ICON PAGE_SOURCE_FOLDER
set -euo pipefail
tool=$1
page=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for size in 192 512; do
  "$tool" "$size" "$scratch/icon-$size.png"
  if ! cmp -s "$scratch/icon-$size.png" "$page/icon-$size.png"; then
    echo "FAIL: $page/icon-$size.png is not the icon tool's drawing: $tool $size $page/icon-$size.png draws it again"
    status=1
  fi
done
exit $status
