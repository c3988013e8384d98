#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark program of the build, one after the other, then the side-by-side
# comparison with mpv (make bench).
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
status=0
# mpv and the tools of the comparison, which the far-seek benchmark needs as well.
bash "$here/compare-with-mpv.sh" --install-only "$build"
for b in "$build"/bench/bench_*; do
    [[ -f $b && -x $b ]] || continue # not the build system's folders beside them
    echo "== $(basename "$b")"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$b" || status=1
done
echo "== compare-with-mpv"
bash "$here/compare-with-mpv.sh" "$build" || status=1
exit $status
