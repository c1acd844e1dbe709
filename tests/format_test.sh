#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester - every C++ file of the project follows .clang-format.
# Skipped (77) outside a git checkout or without clang-format.
set -euo pipefail
src="${KVL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$src"
command -v clang-format >/dev/null || { echo "SKIPPED: clang-format is not installed"; exit 77; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIPPED: not a git checkout"; exit 77; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files found"; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files follow .clang-format"
