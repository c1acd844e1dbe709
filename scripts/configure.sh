#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures a build folder with Ninja, through ccache where it is installed.
#   scripts/configure.sh FOLDER [CMAKE-ARGUMENT...]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: scripts/configure.sh FOLDER [CMAKE-ARGUMENT...]" >&2; exit 2; }
dir=$1
shift
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "$@" ${launcher[@]+"${launcher[@]}"} >/dev/null
