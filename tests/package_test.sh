#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Korvalin dial tester tests - the Debian package: built with CPack from this build,
# unpacked into a temporary root (dpkg -x, nothing is installed), checked file
# by file, and its program started on a virtual X server with the serial
# devices hidden, until its main window shows the package's version.
#   package_test.sh PATH_TO_KORVALIN      (exit 77: skipped)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src="${KVL_SOURCE_DIR:-$(dirname "$here")}"
build="${KVL_BUILD_DIR:?the build folder (KVL_BUILD_DIR) is needed}"
hide="$here/support/hide-serial-devices.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

for tool in cpack dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli Xvfb xdotool; do
    command -v "$tool" >/dev/null ||
        skip "$tool is not installed (scripts/install-deps.sh tests installs what the package test needs)"
done
"$hide" true || skip "serial devices cannot be hidden here (no private mount namespace)"

work=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill -9 "$program" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The package, as scripts/package.sh makes it, from the build at hand.
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
    fail "cpack did not build the package: $(cat "$work/cpack.log")"
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[ "$(field Package)" = korvalin ] || fail "the package is called \"$(field Package)\""
[ "$version" = "${KVL_VERSION:?}" ] || fail "package version $version, project version $KVL_VERSION"
# The libraries' packages, as dpkg-shlibdeps found them in the program.
for library in libqt6widgets6 libqt6multimedia6 libqt6svg6 libjpeg62-turbo libc6; do
    field Depends | grep -q "\b$library\b" || fail "Depends lacks $library: $(field Depends)"
done
echo "package: $(basename "$deb"), depends on $(field Depends | tr ',' '\n' | wc -l) packages"

root="$work/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
entries=("$root"/usr/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || fail "no single desktop entry in the package"
id=$(basename "${entries[0]}" .desktop)
expected=(
    usr/bin/korvalin
    "usr/share/applications/$id.desktop"
    "usr/share/metainfo/$id.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$id.svg"
    usr/share/doc/korvalin/copyright
    usr/share/doc/korvalin/LICENSE-LiberationSans.txt
)
for size in 16 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for path in "${expected[@]}"; do [ -s "$root/$path" ] || fail "the package lacks /$path"; done
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "the package holds more than expected: $unexpected"
[ -x "$root/usr/bin/korvalin" ] || fail "/usr/bin/korvalin is not executable"
for size in 16 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    file -b "$png" | grep -q "^PNG image data, $size x $size, .*RGBA" ||
        fail "the ${size}x$size icon is $(file -b "$png")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli rejects the AppStream file: $(cat "$work/appstream.log")"
echo "files: program, desktop entry $id, AppStream file, icon in 8 sizes, copyright"

# The installed program, on its own X server and runtime folder (a Korvalin
# running on this desktop must not count as a first instance).
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -noreset -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

"$hide" "$root/usr/bin/korvalin" >"$work/program.log" 2>&1 &
program=$!
title="Einstellen mechanischer Nummernschalter V${version//./\\.} "
deadline=$((SECONDS + 90))
while [ $SECONDS -lt $deadline ]; do
    # No port behind the masks: the program says so before its window exists.
    box=$(xdotool search --onlyvisible --name '^COM Port Information$' 2>/dev/null | head -n 1)
    if [ -n "$box" ]; then
        xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
        sleep 0.3
        xdotool key Return
        sleep 0.5
    fi
    window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || fail "the installed program ended early: $(cat "$work/program.log")"
    sleep 0.2
done
[ -n "${window:-}" ] || fail "no main window of the installed program within 90 s: $(cat "$work/program.log")"
echo "installed program: main window \"$(xdotool getwindowname "$window")\""
