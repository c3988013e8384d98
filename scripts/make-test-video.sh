#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes an AVI test video whose frames carry their own frame number, so a test can read
# from a rendered picture (or a screenshot) which frame is on the screen.
#
# Usage: make-test-video.sh OUT.avi FRAMES KIND [WIDTHxHEIGHT]
#   KIND  intra    every frame a keyframe (mjpeg)
#         longgop  one keyframe every 300 frames, no B-frames (mpeg4)
#         lines    every frame a keyframe, lossless (ffv1); rows 240-399 hold still white
#                  lines one pixel wide at every 7th column (x = 0, 7, 14, ...) on black in
#                  place of the moving pattern, so that a reader can measure how wide a
#                  column of the recording comes out on the screen
#   WIDTHxHEIGHT   a larger picture (both multiples of 16, at least 640x400): the numbered
#                  picture below sits in its top-left corner on black, and a white square of
#                  32x32 pixels fills its bottom-right corner, so a reader can tell whether
#                  the last row and column are on the screen.
#
# Every video is 640x400 pixels at 10 frames a second, grey levels only. The picture is
# cut into 16 columns of 40 pixels (column 0 at the left) and these bands:
#   rows   0-79   marker row: column c white when c is even, black when odd. It tells a
#                 reader that a picture is where it looks for one.
#   rows  80-159  number row: column c white when bit (15 - c) of the frame number is set,
#                 so column 0 holds the most significant bit of a 16-bit number.
#   rows 160-239  the number row inverted. A blended or garbled frame makes the two rows
#                 disagree somewhere.
#   rows 240-399  a moving grey pattern (FFmpeg's testsrc2), so that consecutive frames
#                 differ like a real recording does and inter-frame coding has work to do.
# White is 255, black 0. The output is byte-identical on every run (bitexact, one thread,
# no metadata), and FRAMES must lie between 1 and 65535.
set -euo pipefail

if [ $# -ne 3 ] && [ $# -ne 4 ]; then
    echo "usage: $0 OUT.avi FRAMES KIND(intra|longgop|lines) [WIDTHxHEIGHT]" >&2
    exit 2
fi
out=$1
# A name that begins with a hyphen would read as an ffmpeg option.
case $out in -*) out=./$out ;; esac
frames=$2
kind=$3

if ! [[ $frames =~ ^[0-9]+$ ]] || [ "$frames" -lt 1 ] || [ "$frames" -gt 65535 ]; then
    echo "FRAMES must be a whole number from 1 to 65535" >&2
    exit 2
fi

canvas=''
if [ $# -eq 4 ]; then
    if ! [[ $4 =~ ^([0-9]+)x([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -lt 640 ] ||
        [ "${BASH_REMATCH[2]}" -lt 400 ] || [ $((BASH_REMATCH[1] % 16)) -ne 0 ] ||
        [ $((BASH_REMATCH[2] % 16)) -ne 0 ]; then
        echo "WIDTHxHEIGHT must be multiples of 16, at least 640x400" >&2
        exit 2
    fi
    w=${BASH_REMATCH[1]}
    h=${BASH_REMATCH[2]}
    canvas=",pad=${w}:${h}:0:0:black,drawbox=x=${w}-32:y=${h}-32:w=32:h=32:color=white:t=fill"
fi

case $kind in
intra) codec=(-c:v mjpeg -q:v 3 -pix_fmt yuvj420p) ;;
longgop) codec=(-c:v mpeg4 -q:v 3 -g 300 -bf 0 -sc_threshold 1000000000 -pix_fmt yuv420p) ;;
lines) codec=(-c:v ffv1 -g 1 -pix_fmt gray) ;;
*)
    echo "unknown KIND '$kind' (intra, longgop or lines)" >&2
    exit 2
    ;;
esac

# The three bands of blocks are drawn at one pixel across and two down per block (16x6: the
# colour source wants an even height) and scaled up without interpolation; the moving lower
# part is FFmpeg's testsrc2 pattern in grey.
band='floor(Y/2)'
bit='mod(floor(N/pow(2,15-X)),2)'
blocks="if(eq(${band},0),255*(1-mod(X,2)),if(eq(${band},1),255*${bit},255*(1-${bit})))"

lower="[1]format=gray,setsar=1[wave]"
if [ "$kind" = lines ]; then
    lower="[1]format=gray,geq=lum='255*eq(mod(X,7),0)',setsar=1[wave]"
fi

ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=black:s=16x6:r=10" \
    -f lavfi -i "testsrc2=s=640x160:r=10" \
    -filter_complex "[0]format=gray,geq=lum='${blocks}',scale=640:240:flags=neighbor,setsar=1[top];${lower};[top][wave]vstack,setsar=1${canvas}" \
    -frames:v "$frames" -threads 1 \
    "${codec[@]}" \
    -fflags +bitexact -flags:v +bitexact -map_metadata -1 \
    "$out"
