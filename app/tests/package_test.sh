#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb with cpack into a directory of its own and checks it as a distribution would:
# lintian with no error and no warning, then what it unpacks to: every icon at its size, the
# manual page, the metainfo beside the desktop entry it launches, one version throughout.
# usage: package_test.sh CPACK_CONFIG WORK_DIR
set -uo pipefail
config="$1"
work="$2"
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
if ! cpack --config "$config" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL cpack made no package"
    exit 1
fi
debs=("$work"/velantrix_*.deb)
deb="${debs[0]}"
[[ ${#debs[@]} == 1 && -f "$deb" ]] || { echo "FAIL not one .deb in $work"; exit 1; }
echo "built $(basename "$deb")"

# Overrides, if ever needed, go in a lintian override file in the package, each with its reason.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1 |
    grep -v 'running with root privileges' | tee "$work/lintian.log"
((PIPESTATUS[0] == 0)) || fail "lintian found errors or warnings"

root="$work/root"
dpkg-deb -x "$deb" "$root"
icons="$root/usr/share/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/velantrix.png"
    got="$(identify -format '%m %wx%h' "$png" 2>/dev/null)"
    [[ "$got" == "PNG ${size}x${size}" ]] || fail "icon ${size}x${size}: ${got:-missing}"
done
svg="$icons/scalable/apps/velantrix.svg"
got="$(rsvg-convert -w 256 -h 256 "$svg" 2>&1 | identify -format '%wx%h' - 2>&1)"
[[ "$got" == 256x256 ]] || fail "scalable icon does not draw: $got"

# The version the package has is the one the manual page and the metainfo give.
version="$(dpkg-deb -f "$deb" Version)"
manual="$root/usr/share/man/man1/velantrix.1.gz"
page="$(MANWIDTH=80 man --warnings -l "$manual" 2>&1)"
grep -q '^ *velantrix - scramble and unscramble short texts with a numeric key$' <<<"$page" ||
    fail "manual page: no NAME line"
for heading in SYNOPSIS DESCRIPTION KEYBOARD 'EXIT STATUS' ENVIRONMENT FILES 'SEE ALSO'; do
    grep -qx "$heading" <<<"$page" || fail "manual page: no $heading section"
done
grep -q "^Velantrix $version " <<<"$page" || fail "manual page: not for version $version"

metainfo="$root/usr/share/metainfo/example.ulkamo.velantrix.metainfo.xml"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" ||
    fail "metainfo: no release $version"
appstreamcli validate-tree --no-net "$root" || fail "metainfo and desktop entry do not validate"
desktop-file-validate "$root/usr/share/applications/example.ulkamo.velantrix.desktop" ||
    fail "desktop entry as installed does not validate"

echo "$failures failed"
((failures == 0))
