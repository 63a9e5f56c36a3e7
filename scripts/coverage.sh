#!/usr/bin/env bash
# make coverage: every test of the coverage build run once with gcov's counters (the packaging tests, which
# build a package of their own, aside), then gcovr's report of src/, and c8's of page_files.js under its
# fault test. The reports: BUILD/coverage/summary.txt (a line per file, with the lines never run),
# BUILD/coverage/index.html, and BUILD/coverage/page/index.html for the page's JavaScript.
# Usage: coverage.sh BUILD_DIR JOBS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 jobs=$2
report="$PWD/$build/coverage"
rm -rf "$report"
mkdir -p "$report/page"
find "$build" -name '*.gcda' -delete

# A failing test still counts what it ran; the run's status is kept for the end.
status=0
(cd "$build" && ctest -j "$jobs" -E '^packaging\.' --output-on-failure >"$report/tests.log" 2>&1) || status=$?
tail -3 "$report/tests.log"

gcovr --root . --object-directory "$build" --filter 'src/' -j "$jobs" --exclude-unreachable-branches \
      --txt "$report/summary.txt" --html-details "$report/index.html" --print-summary
echo "Lines never run, file by file: $report/summary.txt"

npx --prefix tests/coverage c8 --temp-directory "$report/page/raw" --report-dir "$report/page" \
    --reporter=text --reporter=html node tests/web/page_files_faults.mjs "$PWD/src/frontends/web/page_files.js" |
  tee "$report/page/summary.txt"
exit "$status"
