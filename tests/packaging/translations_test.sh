#!/usr/bin/env bash
# The translations: po/manyfold.pot holds exactly the texts the sources mark (xgettext made anew), every
# catalogue of po/LINGUAS translates all of them with nothing fuzzy, and with LANG=de_DE.UTF-8 each program's
# --help is German while the same with LANG=C.UTF-8 stays English.
# Usage: translations_test.sh SOURCE_FOLDER BUILD_FOLDER
set -euo pipefail

source=$1 build=$2
fail() { echo "FAIL: $*"; exit 1; }
command -v xgettext >/dev/null && command -v msgcmp >/dev/null || { echo "SKIP: no gettext tools"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "the template is current"
(cd "$source" && xgettext --language=C++ --from-code=UTF-8 --keyword=translated --keyword=translatable \
   --no-location --sort-output --output="$work/fresh.pot" $(cat po/POTFILES))
msgcmp --use-untranslated "$source/po/manyfold.pot" "$work/fresh.pot" 2>&1 || fail "po/manyfold.pot lacks texts: make it anew (docs/translating.md)"
msgcmp --use-untranslated "$work/fresh.pot" "$source/po/manyfold.pot" 2>&1 || fail "po/manyfold.pot holds texts the sources no longer have"

for language in $(cat "$source/po/LINGUAS"); do
  echo "po/$language.po is complete"
  msgcmp "$source/po/$language.po" "$work/fresh.pot" || fail "po/$language.po lacks texts"
  statistics=$(msgfmt --check --statistics -o /dev/null "$source/po/$language.po" 2>&1)
  [[ "$statistics" != *fuzzy* && "$statistics" != *untranslated* ]] || fail "po/$language.po: $statistics"
done

echo "--help in German and in English"
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "SKIP: de_DE.UTF-8 is not a locale here (scripts/setup.sh test makes it)"
  exit 77
fi
for program in manyfold manyfold-report manyfold-class; do
  [[ "$(env -u LANGUAGE -u LC_ALL LANG=de_DE.UTF-8 "$build/$program" --help | head -1)" == Aufruf:* ]] ||
    fail "$program --help is not German under LANG=de_DE.UTF-8"
  [[ "$(env -u LANGUAGE -u LC_ALL LANG=C.UTF-8 "$build/$program" --help | head -1)" == Usage:* ]] ||
    fail "$program --help is not English under LANG=C.UTF-8"
done
echo "PASS"
