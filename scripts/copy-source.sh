#!/usr/bin/env bash
# Copies the source tree, without build folders, into DEST: in a git work
# tree the files git knows or would add (so a clean clone and a tree with new
# files copy alike), elsewhere every file outside build*/ and .git/.
# Usage: scripts/copy-source.sh DEST
set -u
[ $# -eq 1 ] || { echo "usage: scripts/copy-source.sh DEST" >&2; exit 2; }
dest=$1
cd "$(dirname "$0")/.." || exit 1

list_files() {
  if [ -e .git ] && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -mindepth 1 \( -path './build*' -o -path ./.git \) -prune -o \( -type f -o -type l \) -printf '%P\0'
  fi
}

mkdir -p "$dest" || exit 1
# Files deleted in the work tree but still in git's index are left out.
list_files | while IFS= read -r -d '' file; do
  [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"
done | tar --null --files-from=- -cf - | tar -xf - -C "$dest"
status=("${PIPESTATUS[@]}")
for code in "${status[@]}"; do
  [ "$code" -eq 0 ] || { echo "error: copying the source into $dest failed" >&2; exit 1; }
done
