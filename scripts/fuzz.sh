#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a given time, each on its working corpus: a copy of the seeds
# in tests/fuzz/corpus/<target>/ that keeps what earlier runs found (build-fuzz/fuzz/corpus/<target>/).
# A finding is written to build-fuzz/fuzz/findings/<target>/ and fails the run; each target's final
# statistics (executions, coverage) are printed.
# Usage: fuzz.sh BUILD-DIR SECONDS
set -euo pipefail

build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
while read -r target; do
  [ -n "$target" ] || continue
  corpus="$build/fuzz/corpus/$target"
  findings="$build/fuzz/findings/$target"
  log="$build/fuzz/$target.log"
  mkdir -p "$corpus" "$findings"
  if [ -d "$root/tests/fuzz/corpus/$target" ]; then
    cp -rn "$root/tests/fuzz/corpus/$target/." "$corpus/"
  fi
  echo "fuzz: $target for $seconds seconds"
  if ! "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
    status=1
    echo "fuzz: $target found a fault; the input is in $findings/"
    tail -n 40 "$log"
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
done <"$build/fuzz/targets.txt"
exit "$status"
