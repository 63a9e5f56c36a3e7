#!/usr/bin/env bash
# A browser build's end-to-end test (web_test.mjs, or the one named, such as accessibility_test.mjs) in
# Debian's chromium through playwright-core and axe-core, which scripts/setup.sh installs with the page's
# tools. It reports "skipped" (77) only where those tools cannot be had at all; a missing page where they are
# there is a failure: `make web` (or `make test`) builds it.
# Usage: web_test.sh SITE_FOLDER EXPECTED_SCORE_FILE_PROGRAM [TEST_SCRIPT]
set -euo pipefail

site=$1
expected_program=$2
test_script=${3:-web_test.mjs}
here="$(cd "$(dirname "$0")" && pwd)"

for tool in node em++ chromium; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
for package in playwright-core axe-core; do
  [ -d "$here/node_modules/$package" ] || { echo "FAIL: $package is missing (scripts/setup.sh installs it)"; exit 1; }
done
for file in index.html manyfold.js manyfold.wasm manyfold.wasm.js manyfold-speech.bin manyfold-speech.js service_worker.js \
            manifest.webmanifest icon-192.png icon-512.png; do
  [ -s "$site/$file" ] || { echo "FAIL: $site/$file is missing: make web builds the page"; exit 1; }
done

export CHROMIUM="$(command -v chromium)"
exec node "$here/$test_script" "$site" "$expected_program"
