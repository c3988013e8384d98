#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Lays out a runnable tutorial folder: the program beside the demo tutorial's files and its
# generated video. The video is made again only when it is missing or older than the scripts
# that make it, so an ordinary rebuild costs nothing.
# Usage: assemble-demo.sh SOURCE_DIR TARGET_DIR PROGRAM
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 SOURCE_DIR TARGET_DIR PROGRAM" >&2
    exit 2
fi
src=$1 target=$2 program=$3

mkdir -p "$target"
cp -f "$program" "$target/quillon-video"
for f in "$src"/demo/*.htm "$src"/demo/*.png "$src"/demo/*.css; do
    if [ -e "$f" ]; then
        cp -f "$f" "$target/"
    fi
done

video=$target/video_video.avi
maker=$src/scripts/make-demo-video.sh
if [ ! -s "$video" ] || [ "$video" -ot "$maker" ] || [ "$video" -ot "${BASH_SOURCE[0]}" ]; then
    echo "Generating the demo video $video"
    bash "$maker" "$video"
fi
