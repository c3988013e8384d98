#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a damaged copy of an AVI test video (make-test-video.sh): a recording whose header
# is wrong about its length, as a crashed or badly cut recorder leaves one.
#
# Usage: make-damaged-test-video.sh IN.avi OUT.avi DAMAGE
#   declare=N  the main header (avih) and the first stream header (strh) say N frames;
#              the frames and the index stay as they are
#   cut=BYTES  only the first BYTES bytes: the index at the end and the frames after the
#              cut are lost, the headers still count every frame
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 IN.avi OUT.avi declare=N|cut=BYTES" >&2
    exit 2
fi
in=$1
out=$2
damage=$3
case $out in -*) out=./$out ;; esac
case $in in -*) in=./$in ;; esac

# The byte offset of the first occurrence of a four-character code.
offset_of() {
    local found
    found=$(grep -obUa -m1 "$2" "$1" | head -n1 | cut -d: -f1)
    if [ -z "$found" ]; then
        echo "no $2 chunk in $1" >&2
        exit 1
    fi
    echo "$found"
}

# Writes a 32-bit little-endian number at a byte offset.
put_le32() {
    local file=$1 at=$2 value=$3
    local bytes
    bytes=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $((value >> 8 & 255)) \
        $((value >> 16 & 255)) $((value >> 24 & 255)))
    printf '%b' "$bytes" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
}

part=$out.part
case $damage in
declare=*)
    frames=${damage#declare=}
    [[ $frames =~ ^[0-9]+$ ]] || { echo "N must be a whole number" >&2; exit 2; }
    cp -f -- "$in" "$part"
    # avih: tag, size, then dwMicroSecPerFrame, dwMaxBytesPerSec, dwPaddingGranularity,
    # dwFlags, dwTotalFrames. strh: tag, size, fccType, fccHandler, dwFlags, wPriority and
    # wLanguage, dwInitialFrames, dwScale, dwRate, dwStart, dwLength.
    put_le32 "$part" $(($(offset_of "$part" avih) + 8 + 16)) "$frames"
    put_le32 "$part" $(($(offset_of "$part" strh) + 8 + 32)) "$frames"
    ;;
cut=*)
    bytes=${damage#cut=}
    [[ $bytes =~ ^[0-9]+$ ]] || { echo "BYTES must be a whole number" >&2; exit 2; }
    head -c "$bytes" -- "$in" >"$part"
    ;;
*)
    echo "unknown damage '$damage' (declare=N or cut=BYTES)" >&2
    exit 2
    ;;
esac
mv -f -- "$part" "$out"
