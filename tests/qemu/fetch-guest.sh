#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester tests - fetches the kernel and busybox of the kernel check's guest.
# Downloads Debian's kernel package and busybox-static with `apt-get download`
# and unpacks the two files the guest needs into a cache folder. Nothing is
# installed into this machine, and no root rights are needed. A filled cache
# is kept: then nothing is downloaded.
#
#   tests/qemu/fetch-guest.sh [CACHE_FOLDER]
#   (default: $KVL_QEMU_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/korvalin/qemu)
set -euo pipefail

cache=${1:-${KVL_QEMU_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvalin/qemu}}
if [ -s "$cache/vmlinuz" ] && [ -x "$cache/busybox" ]; then
    echo "guest kernel $(cat "$cache/kernel-package" 2>/dev/null) and busybox are in $cache"
    exit 0
fi

# linux-image-amd64 only points at the kernel package of the day.
kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -n 1)
if [ -z "$kernel_package" ]; then
    echo "apt knows no package linux-image-amd64: its package lists are missing or old" >&2
    echo "(apt-get update as root fetches them)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# As root, apt downloads as its sandbox user, who must be able to write here.
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$work"; fi
echo "downloading $kernel_package and busybox-static into $cache (nothing is installed)"
(cd "$work" && apt-get download -q "$kernel_package" busybox-static) || {
    echo "apt-get download of $kernel_package and busybox-static failed" >&2
    exit 1
}

# Only the kernel image is needed, not its modules: the guest's UART driver is
# built into Debian's kernel.
dpkg-deb --fsys-tarfile "$work/${kernel_package}"_*.deb |
    tar -x -C "$work" --wildcards './boot/vmlinuz-*'
dpkg-deb -x "$work"/busybox-static_*.deb "$work/busybox-static"
kernel=$(ls -1 "$work"/boot/vmlinuz-* | head -n 1)
[ -s "$kernel" ] || { echo "no kernel image in $kernel_package" >&2; exit 1; }
[ -x "$work/busybox-static/bin/busybox" ] || { echo "no busybox in busybox-static" >&2; exit 1; }

mkdir -p "$cache"
cp "$kernel" "$cache/vmlinuz.new"
cp "$work/busybox-static/bin/busybox" "$cache/busybox.new"
echo "$kernel_package" > "$cache/kernel-package"
mv "$cache/busybox.new" "$cache/busybox"
mv "$cache/vmlinuz.new" "$cache/vmlinuz"
echo "guest kernel $kernel_package and busybox are in $cache"
