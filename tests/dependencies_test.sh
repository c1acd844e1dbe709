#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester - the folders depend in one direction: app/ knows
# everything, the folders below it never include app/, the drawing code of
# strips, charts, reference and resources knows picture numbers but not the
# window's control numbers, and the measuring knows neither.
set -uo pipefail
src="${KVL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$src" || exit 1

failed=0
# Lists the includes of `pattern` in the folders given, less the files given
# after "--", and fails when there are any.
forbid() {
    local what=$1 pattern=$2
    shift 2
    local folders=() allowed=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do folders+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    allowed=("$@")
    local found
    found=$(grep -rn --include='*.cpp' --include='*.h' -E "^#include \"$pattern" "${folders[@]}")
    for file in "${allowed[@]}"; do found=$(grep -v "^$file:" <<<"$found"); done
    if [ -n "$found" ]; then
        echo "FAIL: $what"
        echo "$found"
        failed=1
    fi
}

[ -d app ] && [ -d strip ] || { echo "FAIL: no source tree at $src"; exit 1; }

forbid "only app/ includes app/" 'app/' \
    contacts measure strip evaluation reference resources platform
forbid "drawing code includes no control numbers" 'platform/catalogue\.h' \
    strip evaluation reference resources
# The measuring sets lamps, readouts and the toggle through the display the
# window hands it (measure/measurement_display.h).
forbid "measuring code includes no control or picture numbers" \
    'platform/(picture_)?catalogue\.h' measure
# The session bundles the platform and both records for the operations of
# measure/ and app/; the contact lines, the strips, the charts and the
# reference take only what they use, so none of them is tied to measure/.
forbid "only measure/ and app/ include the session" 'measure/session\.h' \
    contacts strip evaluation reference resources platform
# The records keep their own headers, so a folder that reads one never
# includes the folder that includes it back: the pulse record stands alone,
# the cycle history reads only the pulse record.
forbid "the pulse record includes no other folder" '(measure|strip|evaluation|app|contacts)/' \
    measure/pulse_record.h
forbid "the cycle history includes only the pulse record" \
    '(strip|evaluation|app|contacts)/|measure/session' measure/cycle_history.h
# The records live together in measure/, which the drawing folders read:
# measure/ never includes them back.
forbid "measure/ includes nothing of the drawing folders" '(strip|evaluation|reference)/' measure

# Boxes and dialogs hold the user; only app/ decides when: the device,
# measuring and drawing folders return what they found and did.
shown=$(grep -rn --include='*.cpp' --include='*.h' \
    -E '\bdialogs\.|\.(messageBox|inputBox|saveDialog|questionBox|printDialog)\(' \
    contacts measure strip evaluation reference resources)
if [ -n "$shown" ]; then
    echo "FAIL: only app/ shows dialogs and message boxes"
    echo "$shown"
    failed=1
fi

[ $failed -eq 0 ] && echo "every folder depends in one direction"
exit $failed
