#!/usr/bin/env bash
# The class server's tests in Debian's chromium (a script of this folder, through the web tests'
# playwright-core): thirty students (class_test.mjs), a stalled upload (stalled_upload_test.mjs). It reports
# "skipped" (77) only where those tools cannot be had at all.
# Usage: class_test.sh SCRIPT CLASS_PROGRAM EXPECTED_SCORE_FILE_PROGRAM
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
web_tests="$here/../web"
for tool in node chromium; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
[ -d "$web_tests/node_modules/playwright-core" ] || { echo "FAIL: playwright-core is missing (scripts/setup.sh installs it)"; exit 1; }

export CHROMIUM="$(command -v chromium)"
export NODE_PATH="$web_tests/node_modules"
script=$1
shift
exec node "$here/$script" "$@"
