#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester - CMakeLists.txt names every source file of the code
# folders, every font and every drawing of resources/: a file that is not
# listed would silently stay out of the build. Test and benchmark programs
# are found by their names (tests/*_test.cpp, bench/*_bench.cpp); the QEMU
# guest's check program is built by its own test.
set -uo pipefail
src="${KVL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$src" || exit 1
[ -f CMakeLists.txt ] && [ -d app ] || { echo "FAIL: no source tree at $src"; exit 1; }

# What CMake reads, without comments.
listed=$(sed 's/#.*//' CMakeLists.txt)

failed=0
checked=0
while IFS= read -r file; do
    checked=$((checked + 1))
    if ! grep -Fwq -- "$file" <<<"$listed"; then
        echo "FAIL: $file is not listed in CMakeLists.txt"
        failed=1
    fi
done < <(find app contacts measure strip evaluation reference resources platform desktop \
              tests/support tests/main bench \
              \( -name '*.cpp' -o -name '*.svg' -o -name '*.ttf' \) -type f 2>/dev/null |
         grep -Ev '^bench/[^/]*_bench\.cpp$' | sort)

# A tree in which the search found nothing would pass without checking.
[ "$checked" -gt 50 ] || { echo "FAIL: only $checked files found under $src"; exit 1; }
[ $failed -eq 0 ] && echo "all $checked source files are listed"
exit $failed
