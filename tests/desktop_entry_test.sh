#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester tests - the desktop entry and the AppStream file pass their validators
# and agree with each other and with the program's name and icon.
#   desktop_entry_test.sh [PATH_TO_KORVALIN]      (exit 77: skipped)
set -uo pipefail
src="${KVL_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
build="${KVL_BUILD_DIR:?the build folder (KVL_BUILD_DIR) is needed}"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v desktop-file-validate >/dev/null ||
    skip "desktop-file-validate is not installed (Debian package desktop-file-utils)"
command -v appstreamcli >/dev/null || skip "appstreamcli is not installed (Debian package appstream)"

entries=("$src"/desktop/*.desktop)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || fail "not exactly one desktop entry in desktop/"
entry=${entries[0]}
id=$(basename "$entry" .desktop)
metainfo="$build/desktop/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream file $metainfo for the desktop id $id"

desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"

# A reverse-DNS id: at least three dot-separated parts.
[[ "$id" =~ ^[A-Za-z][A-Za-z0-9_-]*(\.[A-Za-z][A-Za-z0-9_-]*){2,}$ ]] || fail "\"$id\" is no reverse-DNS id"
grep -qx "Exec=korvalin" "$entry" || fail "the entry does not start korvalin"
grep -qx "Icon=$id" "$entry" || fail "the entry's icon is not named $id"
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream file does not launch $id.desktop"
echo "$id: desktop entry and AppStream file valid and in agreement"
