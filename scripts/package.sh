#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the program into build-package/:
#   scripts/package.sh        then: sudo apt install --no-remove ./build-package/korvalin_*.deb
# Installs the Debian packages that building it needs when one is missing
# (scripts/install-deps.sh program package; apt through sudo when not root).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh program package

scripts/configure.sh build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKVL_BENCHMARKS=OFF
cmake --build build-package
(cd build-package && cpack -G DEB)
ls -1 "$PWD"/build-package/korvalin_*.deb
