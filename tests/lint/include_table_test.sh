#!/usr/bin/env bash
# The include check of `make lint`: the checkout keeps to the table of docs/architecture.md; a copy with an
# include that the table forbids (the class server's statuses in the item bank), and one whose table lets
# two folders reach each other, both fail and name what is wrong.
# Usage: include_table_test.sh CHECKOUT
set -euo pipefail
checkout=$1
checker="$checkout/scripts/check_includes.py"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 "$checker" "$checkout" >/dev/null || { echo "FAIL: the checkout breaks its own include table"; python3 "$checker" "$checkout"; exit 1; }

copy() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/docs"
  cp -r "$checkout/src" "$scratch/tree/"
  cp "$checkout/docs/architecture.md" "$scratch/tree/docs/"
}

expect_refusal() {  # NAME TEXT
  if output=$(python3 "$checker" "$scratch/tree"); then
    echo "FAIL: $1 passed the check"; exit 1
  fi
  grep -qF -- "$2" <<<"$output" || { echo "FAIL: $1: the check did not say \"$2\":"; echo "$output"; exit 1; }
  echo "ok   $1"
}

copy
sed -i '0,/#include "/s//#include "class\/http_status.h"\n#include "/' "$scratch/tree/src/bank/records.cpp"
expect_refusal "the item bank including the class server" \
  "bank/ may not include class/ (class/http_status.h)"

copy
sed -i 's/^\(| `screen\/`, `seams\/`[^|]*\)| nothing outside itself |/\1| `bank\/` |/' "$scratch/tree/docs/architecture.md"
expect_refusal "a table where screen/ and bank/ include each other" "bank/ and screen/ reach each other"

copy
mkdir -p "$scratch/tree/src/extra"
echo '#include "screen/keys.h"' >"$scratch/tree/src/extra/new.cpp"
expect_refusal "a folder the table does not know" "src/extra/new.cpp: not in any folder of the include table"
