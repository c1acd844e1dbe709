#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
# Further arguments go to CMake, e.g. -DKVL_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DKVL_SANITIZE=ON)
    shift
fi
flags+=("$@")
scripts/configure.sh "$dir" "${flags[@]}"
cmake --build "$dir"
