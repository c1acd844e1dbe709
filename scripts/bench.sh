#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmarks into build/ and runs them headless, one after another.
#   scripts/bench.sh                      every benchmark, the capture one in full (about 26 min)
#   scripts/bench.sh --quick              every benchmark, the capture one short (about 4 min)
#   scripts/bench.sh capture_accuracy_bench --quick   only the named ones; options go to
#                                         the capture benchmark
# None of them opens a serial device: the capture and contact-lines benchmarks
# play the driver behind a pseudo-terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh program tests

names=()
options=()
for arg in "$@"; do
    case "$arg" in
        --*) options+=("$arg") ;;
        *) names+=("$arg") ;;
    esac
done
if [ ${#names[@]} -eq 0 ]; then
    for source in bench/*_bench.cpp; do names+=("$(basename "$source" .cpp)"); done
fi

scripts/configure.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target "${names[@]}"

export QT_QPA_PLATFORM=offscreen
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-)"
for name in "${names[@]}"; do
    echo
    echo "== $name (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
    if [ "$name" = capture_accuracy_bench ]; then
        "build/$name" ${options[@]+"${options[@]}"}
    else
        "build/$name"
    fi
done
