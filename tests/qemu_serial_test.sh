#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester - the contact lines against the kernel's real 8250 driver, in a throw-away guest.
# Boots Debian's kernel with a tiny initramfs (busybox and a static check
# program built from the project's contact-line sources) and lets the check
# play a dial on the guest's own emulated UART in loopback. Nothing of this
# machine's serial ports is touched: the guest's UARTs are QEMU's, wired to a
# file (console) and to nothing (the port under test). The kernel and busybox
# are not this machine's: tests/qemu/fetch-guest.sh downloads their packages
# into a cache folder (scripts/test.sh --with-qemu does so, and installs QEMU).
# Exit 77 (skipped) when QEMU or the guest's files are missing. Without
# KVM the guest runs emulated in software: the check still proves that every
# change is followed, but the 1 ms bound is then only reported.
set -euo pipefail

src="${KVL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
skip() { echo "SKIPPED: $*"; exit 77; }

qemu=$(command -v qemu-system-x86_64 || true)
[ -n "$qemu" ] || skip "qemu-system-x86_64 is not installed (scripts/test.sh --with-qemu installs it)"
cache=${KVL_QEMU_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvalin/qemu}
kernel="$cache/vmlinuz"
busybox="$cache/busybox"
[ -s "$kernel" ] && [ -x "$busybox" ] ||
    skip "no guest kernel and busybox in $cache (scripts/test.sh --with-qemu or tests/qemu/fetch-guest.sh downloads them)"
echo "guest kernel: $(cat "$cache/kernel-package" 2>/dev/null || echo "$kernel")"
command -v cpio >/dev/null || skip "cpio is not installed (scripts/test.sh --with-qemu installs it)"
cxx=${CXX:-g++}
command -v "$cxx" >/dev/null || skip "no C++ compiler for the guest's check program"

work=$(mktemp -d /tmp/kvl-qemu.XXXXXX)
trap 'rm -rf "$work"' EXIT
root="$work/root"
mkdir -p "$root/bin" "$root/dev" "$root/proc" "$root/sys"

# The check program, statically linked from the very sources the program uses.
"$cxx" -std=c++17 -O2 -static -pthread -I"$src" -o "$root/serial_loop_check" \
    "$src/tests/qemu/serial_loop_check.cpp" \
    "$src/contacts/serial_contact_lines.cpp" "$src/contacts/modem_monitor.cpp" \
    "$src/contacts/tty_modem_status.cpp" "$src/contacts/port_names.cpp" \
    "$src/contacts/line_journal_ring.cpp" "$src/contacts/realtime_priority.cpp" \
    "$src/contacts/port_claim.cpp" "$src/contacts/port_holders.cpp" \
    "$src/contacts/saved_line_state.cpp" "$src/contacts/system_console.cpp" \
    "$src/contacts/uucp_lock.cpp" "$src/contacts/adapter_identity.cpp" \
    "$src/contacts/change_timing.cpp" "$src/platform/linux/monotonic_clock_linux.cpp" \
    "$src/tests/qemu/contacts_log_silent.cpp" \
    2> "$work/compile.log" || { cat "$work/compile.log"; echo "FAIL: the check program did not build"; exit 1; }
cp "$busybox" "$root/bin/busybox"
cp "$src/tests/qemu/init" "$root/init"
chmod 755 "$root/init" "$root/bin/busybox"
(cd "$root" && find . | cpio -o -H newc --quiet) > "$work/initramfs.cpio"

console="$work/console.log"
# Boots the guest with the given accelerator; the status is QEMU's (124 on timeout).
boot() {
    local limit=$1; shift
    : > "$console"
    set +e
    timeout "$limit" "$qemu" "$@" -smp 2 -m 256 -nographic -no-reboot -monitor none \
        -kernel "$kernel" -initrd "$work/initramfs.cpio" \
        -append "console=ttyS0 rdinit=/init panic=-1 quiet loglevel=3 8250.nr_uarts=2" \
        -serial "file:$console" -serial null </dev/null > "$work/qemu.log" 2>&1
    status=$?
    set -e
}

# KVM where it works; on some hosts a nested KVM stalls before the kernel
# prints anything, so a guest that never comes up is booted again in software.
accel=(-accel tcg)
status=1
if [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    accel=(-accel kvm -cpu host)
    boot 30 "${accel[@]}"
    if ! grep -aq 'KVL-QEMU guest up' "$console"; then
        echo "note: the guest did not come up under KVM (status $status); booting it in software"
        accel=(-accel tcg)
        status=1
    fi
fi
[ "${accel[1]}" = tcg ] && boot 180 "${accel[@]}"

grep -ao 'KVL-QEMU.*' "$console" || true
if [ $status -ne 0 ]; then
    cat "$work/qemu.log"
    tail -n 30 "$console" || true
    echo "FAIL: the guest did not end normally (status $status)"
    exit 1
fi
echo "accelerator: ${accel[*]}"
grep -aq '^KVL-QEMU PASS' "$console" && exit 0
echo "FAIL: the contact lines did not follow the guest's UART"
exit 1
