#!/usr/bin/env bash
# Every C++ file of the source tree as the checked-in .clang-format writes it:
#   check-format.sh SOURCE_DIR CLANG_FORMAT
# The files are git's (tracked and new, without the ignored build folders), or
# every C++ file outside build folders when the tree is no git checkout.
set -euo pipefail
cd "$1"
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' | sort -zu)
else
  while IFS= read -r -d '' f; do files+=("$f"); done \
    < <(find . \( -name 'build*' -o -name '.git' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
echo "checking ${#files[@]} files with $("$2" --version)"
exec "$2" --dry-run --Werror --style=file "${files[@]}"
