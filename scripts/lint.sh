#!/usr/bin/env bash
# The style and lint checks of `make lint`: every include of src/ allowed by the include table of
# docs/architecture.md, every C++ file formatted as .clang-format says, clang-tidy's checks of .clang-tidy
# over every file the build compiles, and ESLint's (.eslintrc.json) over the pages' scripts (the lesson's
# page, the teacher's page, the report's). Exits non-zero on the first kind of finding.
# Usage: lint.sh BUILD_DIR JOBS    (BUILD_DIR holds compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 jobs=$2

python3 scripts/check_includes.py

echo "clang-format: checking $(git ls-files '*.cpp' '*.h' | wc -l) files"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "clang-tidy: checking what $build compiles"
output=$(run-clang-tidy -p "$build" -quiet -j "$jobs" "$PWD/(src|tests|bench|speech)/" 2>&1) || {
  printf '%s\n' "$output" | grep -E 'error:|warning:' -A3 || printf '%s\n' "$output"
  exit 1
}
echo "eslint: checking $(git ls-files 'src/*.js' | wc -l) scripts"
# Debian's ESLint finds its own modules through NODE_PATH; the unix formatter needs none of the others.
git ls-files -z 'src/*.js' | NODE_PATH=/usr/share/nodejs xargs -0 eslint --no-eslintrc -c .eslintrc.json -f unix
echo "lint: clean"
