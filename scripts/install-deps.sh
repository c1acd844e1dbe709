#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages of the named sets that are not installed yet.
#   scripts/install-deps.sh SET...
#     program   building and running the program (scripts/run.sh)
#     tests     the test suite on top of it (scripts/test.sh, scripts/bench.sh)
#     package   building the Debian package (scripts/package.sh)
#     qemu      the emulator of the kernel check (scripts/test.sh --with-qemu)
# Nothing is asked of apt when every package is installed. Otherwise apt-get
# runs through sudo when not root, never removes a package (--no-remove) and
# installs no recommended extras; a conflict stops it with a message.
set -euo pipefail

program=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev
    libgl-dev libjpeg62-turbo-dev
    # German texts of Qt's own dialog buttons and of the file and print dialogs
    qt6-translations-l10n
)
tests=(
    libgtest-dev clang-format git ccache
    # headless GUI runs, pictures, PDF and JPEG checks
    xvfb xauth xdotool imagemagick libjpeg-turbo-progs poppler-utils
    # the saved recording read back by sigrok's own VCD reader
    sigrok-cli
    # pactl and parec for the sound test (a client only: no sound server)
    pulseaudio-utils
    # private mount namespaces (unshare) for tests that start the real program
    util-linux
    # the desktop entry and AppStream checks, and the package test
    desktop-file-utils appstream dpkg-dev file
)
package=(dpkg-dev file)
# The guest's kernel and busybox are not installed: the kernel check downloads
# their packages into a cache folder (tests/qemu/fetch-guest.sh).
qemu=(qemu-system-x86 cpio)

wanted=()
for set in "$@"; do
    case "$set" in
        program) wanted+=("${program[@]}") ;;
        tests) wanted+=("${tests[@]}") ;;
        package) wanted+=("${package[@]}") ;;
        qemu) wanted+=("${qemu[@]}") ;;
        *) echo "install-deps.sh: unknown set \"$set\" (program, tests, package, qemu)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
        echo "These Debian packages are missing: ${missing[*]}" >&2
        echo "Install them as root with: apt-get install --no-remove ${missing[*]}" >&2
        exit 1
    }
    sudo=(sudo)
fi
echo "These Debian packages are missing and are installed now with apt-get${sudo:+ through sudo}:"
echo "  ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || echo "warning: apt-get update failed; trying the package lists at hand" >&2
if ! "${sudo[@]}" apt-get install -y -q --no-remove --no-install-recommends "${missing[@]}"; then
    echo >&2
    echo "apt-get did not install ${missing[*]}." >&2
    echo "Nothing was removed: when apt says packages would have to be removed, one of them" >&2
    echo "conflicts with what this machine has. To see the conflict without changing" >&2
    echo "anything, run: apt-get install --no-remove --no-install-recommends ${missing[*]}" >&2
    exit 1
fi
