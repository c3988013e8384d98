#!/usr/bin/env bash
# Lays out a runnable tutorial folder: the program beside the demo tutorial's files.
# Usage: assemble-demo.sh SOURCE_DIR TARGET_DIR PROGRAM
set -euo pipefail
src=$1 target=$2 program=$3
mkdir -p "$target"
cp -f "$program" "$target/quillon-video"
for f in "$src"/demo/*.htm "$src"/demo/*.png "$src"/demo/*.css; do
    [ -e "$f" ] && cp -f "$f" "$target/"
done
exit 0
