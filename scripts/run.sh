#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program alone into build-program/ and starts it. Installs the
# Debian packages that building and running it need when one is missing
# (scripts/install-deps.sh program; apt through sudo when not root): nothing of
# the test suite, no sound server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh program

scripts/configure.sh build-program -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DKVL_BENCHMARKS=OFF
cmake --build build-program --target korvalin
exec build-program/korvalin
