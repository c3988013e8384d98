#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian binary package from a clean copy of the source tree (the files git tracks,
# with uncommitted changes, or the whole tree outside git; never a build folder), so that
# dpkg-buildpackage, which writes next to the tree it builds, writes into OUT_DIR only. Then
# checks the package with lintian (an error or a warning fails the build) and its program with
# hardening-check.
# Usage: build-deb.sh [OUT_DIR]   (default build-deb; the package is OUT_DIR/quillon-video_*.deb)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-build-deb}
case $out in /*) ;; *) out=$here/$out ;; esac

version=$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)
cmake_version=$(sed -n 's/^project(quillon_video VERSION \([0-9.]*\) .*/\1/p' "$here/CMakeLists.txt")
if [ "$version" != "$cmake_version" ]; then
    echo "build-deb: debian/changelog says $version, CMakeLists.txt $cmake_version:" \
        "add a changelog entry (dch -v $cmake_version)" >&2
    exit 1
fi

tree=$out/quillon-video-$version
rm -rf "$out"
mkdir -p "$tree"
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$here" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -xf - -C "$tree"
else
    tar -C "$here" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$tree"
fi

(cd "$tree" && dpkg-buildpackage --build=binary --no-sign -j"${JOBS:-$(nproc)}")
rm -rf "$tree"

changes=$(ls "$out"/quillon-video_"$version"_*.changes)
echo "lintian $changes:"
lintian --fail-on error,warning --display-info --pedantic "$changes"
deb=$(ls "$out"/quillon-video_"$version"_*.deb)
# The distribution's hardening, as the installed program has it. Control-flow protection is
# compiled in but cannot show: Debian 12's C start files carry no IBT/SHSTK property, so no
# program linked there has one (hardening-check /usr/bin/ls fails it alike).
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
echo "hardening-check /usr/bin/quillon-video:"
hardening-check --nocfprotection "$unpacked/usr/bin/quillon-video"
echo "Built: $deb"
