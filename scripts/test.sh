#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the whole test suite headless, then says why each skipped
# test was skipped.
#   scripts/test.sh                 into build/
#   scripts/test.sh --sanitize      with AddressSanitizer and UBSan, into build-sanitize/
#   scripts/test.sh --with-qemu     also installs QEMU and downloads the guest kernel of
#                                   the kernel check (nothing of it is installed as a kernel)
# Installs the Debian packages that building and testing need when one is missing
# (scripts/install-deps.sh program tests [qemu]; apt through sudo when not root).
# No sound server is installed: the sound test uses the running one or skips.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=()
with_qemu=0
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=(--sanitize) ;;
        --with-qemu) with_qemu=1 ;;
        *) echo "usage: scripts/test.sh [--sanitize] [--with-qemu]" >&2; exit 2 ;;
    esac
done

sets=(program tests)
[ $with_qemu -eq 1 ] && sets+=(qemu)
scripts/install-deps.sh "${sets[@]}"
[ $with_qemu -eq 1 ] && tests/qemu/fetch-guest.sh
dir=build
[ ${#sanitize[@]} -gt 0 ] && dir=build-sanitize
# Compiler warnings fail the build here, and only here: afterwards the folder
# is configured as a plain build, so that a build there later is not failed
# by a warning.
plainAgain() { cmake -S . -B "$dir" -DKVL_WERROR=OFF >/dev/null 2>&1 || true; }
trap plainAgain EXIT
scripts/build.sh ${sanitize[@]+"${sanitize[@]}"} -DKVL_WERROR=ON

export QT_QPA_PLATFORM=offscreen
# Any sanitizer report fails the run.
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
summary=$(mktemp)
trap 'rm -f "$summary"; plainAgain' EXIT
set +e
ctest --test-dir "$dir" --output-on-failure --timeout 900 </dev/null | tee "$summary"
status=${PIPESTATUS[0]}
set -e

# ctest shows no output of a test that did not fail: the reasons of the skips
# are taken from its log. Shell tests print "SKIPPED: reason" and exit 77;
# GoogleTest prints the reason after "Skipped" and then "[  SKIPPED ]".
log="$dir/Testing/Temporary/LastTest.log"
mapfile -t skipped_programs < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$summary")
reasons=$(awk -v skipped=" ${skipped_programs[*]} " '
    function finish() {
        if (name != "" && !given && index(skipped, " " name " "))
            print "  " name ": (it printed no reason)"
    }
    /^[0-9]+\/[0-9]+ Test: / { finish(); name = $3; given = 0; next }
    /^\[ RUN      \] / { test = $4; next }
    /: Skipped$/ { collecting = 1; reason = ""; next }
    collecting && /^\[  SKIPPED \] / {
        print "  " name " " test ": " (reason == "" ? "(no reason given)" : reason)
        collecting = 0; given = 1; next
    }
    collecting { reason = reason (reason == "" ? "" : " ") $0; next }
    /^SKIPPED: / { print "  " name ": " substr($0, 10); given = 1 }
    END { finish() }' "$log" 2>/dev/null || true)
if [ -n "$reasons" ]; then
    echo
    echo "Skipped, and why:"
    echo "$reasons"
fi
total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$summary" | tail -n 1)
failed=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$summary" | tail -n 1)
if [ -n "$total" ] && [ -n "$failed" ]; then
    cases=$(grep -c '^\[  SKIPPED \] .*(' "$log" 2>/dev/null || true)
    echo
    echo "Test programs (${cases:-0} GoogleTest cases skipped inside passing ones):"
    echo "tests: $((total - failed - ${#skipped_programs[@]})) passed, $failed failed, ${#skipped_programs[@]} skipped"
fi
exit "$status"
