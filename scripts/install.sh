#!/usr/bin/env bash
# `make install` and `make uninstall`. Installing puts the build's files under DESTDIR/PREFIX and keeps two
# lists in the build folder: the files (CMake's install_manifest.txt, with DESTDIR in front) and the folders
# that the install made, which did not exist before it. Uninstalling removes those files, then those folders once they are empty,
# deepest first; a folder that was there before, or that holds something else, stays.
# Usage: install.sh install BUILD_DIR DESTDIR PREFIX
#        install.sh uninstall BUILD_DIR
set -euo pipefail

action=$1 build=$2
files="$build/install_files.txt"
folders="$build/install_folders.txt"

case "$action" in
  install)
    destdir=$3 prefix=$4
    [[ "$prefix" == /* ]] || { echo "install.sh: PREFIX must be an absolute path, not $prefix" >&2; exit 2; }
    # The folders the install will make are listed from a trial install into a folder of its own.
    staging=$(mktemp -d)
    trap 'rm -rf "$staging"' EXIT
    DESTDIR="$staging" cmake --install "$build" --prefix "$prefix" >/dev/null
    : >"$folders.new"
    while IFS= read -r folder; do
      target="$destdir${folder#"$staging"}"
      [[ -e "$target" ]] || echo "$target" >>"$folders.new"
    done < <(find "$staging" -mindepth 1 -type d | sort)
    DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix"
    sed "s|^|$destdir|" "$build/install_manifest.txt" >"$files"
    # An earlier install's folders are kept in the list, so that installing twice forgets none of them.
    if [[ -f "$folders" ]]; then cat "$folders" >>"$folders.new"; fi
    sort -u "$folders.new" >"$folders"
    rm -f "$folders.new"
    ;;
  uninstall)
    [[ -f "$files" ]] || { echo "install.sh: nothing to uninstall: $files is missing (make install writes it)" >&2; exit 1; }
    while IFS= read -r file || [[ -n "$file" ]]; do
      if [[ -n "$file" ]]; then rm -f -- "$file"; fi
    done <"$files"
    if [[ -f "$folders" ]]; then
      sort -r "$folders" | while IFS= read -r folder; do
        if [[ -d "$folder" ]]; then rmdir --ignore-fail-on-non-empty -- "$folder"; fi
      done
    fi
    rm -f "$files" "$folders" "$build/install_manifest.txt"
    echo "Uninstalled what $files listed."
    ;;
  *)
    echo "install.sh: install or uninstall, not $action" >&2
    exit 2
    ;;
esac
