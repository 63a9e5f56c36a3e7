#!/usr/bin/env bash
# The committed clips against what their generator gives for today's bank: three clips for every item, each
# one the speech of its text (Festival's samples as the list keeps them, encoded at their length), with sane
# levels (sox); every plural's spoken ending its sound class, or the items where they disagree named.
# Usage: clips_test.sh path/to/speech/make_clips.py path/to/manyfold_clip_table
set -euo pipefail

for tool in festival opusenc opusdec sox python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool (scripts/setup.sh test installs it)"; exit 77; }
done
python3 "$1" check "$2"
echo "PASS"
