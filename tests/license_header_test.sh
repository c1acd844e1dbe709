#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester - every source file (C++, CMake, shell) carries the SPDX licence line at its top.
# Skipped (77) outside a git checkout.
set -euo pipefail
src="${KVL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$src"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIPPED: not a git checkout"; exit 77; }

spdx='SPDX-License-Identifier: GPL-3.0-or-later'
checked=0
missing=()
while IFS= read -r file; do
    case "$file" in
        *.cpp | *.h | *.h.in) expected="// $spdx" ;;
        CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh) expected="# $spdx" ;;
        *) [ "$(head -c 2 "$file")" = '#!' ] || continue; expected="# $spdx" ;;
    esac
    # Under the interpreter line of a script, else the first line.
    line=1
    [ "$(head -c 2 "$file")" = '#!' ] && line=2
    checked=$((checked + 1))
    [ "$(sed -n "${line}p" "$file")" = "$expected" ] || missing+=("$file")
done < <(git ls-files | grep -v '^resources/fonts/')
[ $checked -gt 0 ] || { echo "FAIL: no source files found"; exit 1; }
if [ ${#missing[@]} -gt 0 ]; then
    echo "FAIL: ${#missing[@]} of $checked source files lack \"$spdx\" at their top:"
    printf '  %s\n' "${missing[@]}"
    exit 1
fi
echo "$checked source files carry the SPDX licence line"
