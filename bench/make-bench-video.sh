#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes one of the benchmark videos with ffmpeg, once: a file newer than this script is kept.
# The side-by-side comparison with mpv and the seek benchmarks take their videos from here; the
# far-seek benchmark takes an hour of screen-720p (54,000 frames, a keyframe every 300).
#
# Usage: make-bench-video.sh KIND OUT.avi SECONDS [numbered]
#   KIND  mjpeg-640x400   640x400 at 10 fps, every frame a keyframe (MJPEG)
#         h264-1080p      1920x1080 at 30 fps, H.264 with the encoder's own keyframe choice
#         screen-720p     1280x720 at 15 fps, H.264, a still desktop with a small moving
#                         window and a keyframe every 20 s, as screen recorders make them
#   numbered  draws the frame number into the top-left 640x240 pixels of every frame, in the
#             blocks that scripts/make-test-video.sh draws, so that a reader can tell from a
#             rendered picture which frame it shows. The rest of the video is the same.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ] || { [ $# -eq 4 ] && [ "$4" != numbered ]; }; then
    echo "usage: $0 KIND(mjpeg-640x400|h264-1080p|screen-720p) OUT.avi SECONDS [numbered]" >&2
    exit 2
fi
kind=$1
out=$2
# A name that begins with a hyphen would read as an ffmpeg option.
case $out in -*) out=./$out ;; esac
seconds=$3
numbered=${4:-}

if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "SECONDS must be a whole number of at least 1" >&2
    exit 2
fi

if [ -f "$out" ] && [ "$out" -nt "$0" ]; then
    exit 0
fi

# Each kind: its rate, the ffmpeg inputs, a filter graph from them to [base], the encoder.
case $kind in
mjpeg-640x400)
    rate=10
    inputs=(-f lavfi -i "testsrc2=size=640x400:rate=$rate")
    graph="[0]null[base]"
    codec=(-c:v mjpeg -q:v 3 -pix_fmt yuvj420p)
    ;;
h264-1080p)
    rate=30
    inputs=(-f lavfi -i "testsrc2=size=1920x1080:rate=$rate")
    graph="[0]null[base]"
    codec=(-c:v libx264 -preset veryfast -pix_fmt yuv420p)
    ;;
screen-720p)
    rate=15
    inputs=(-f lavfi -i "color=c=0xe8e8e8:size=1280x720:rate=$rate"
        -f lavfi -i "testsrc2=size=240x160:rate=$rate")
    graph="[0][1]overlay=x='mod(t*60,1000)':y='200+mod(t*20,300)':shortest=1[base]"
    codec=(-c:v libx264 -preset veryfast -tune stillimage -g 300 -pix_fmt yuv420p)
    ;;
*)
    echo "unknown KIND '$kind' (mjpeg-640x400, h264-1080p or screen-720p)" >&2
    exit 2
    ;;
esac

if [ -n "$numbered" ]; then
    # The number blocks (marker row, number row, inverted number row; see
    # scripts/make-test-video.sh), drawn at one pixel per block and scaled up, laid over the
    # top-left corner.
    band='floor(Y/2)'
    bit='mod(floor(N/pow(2,15-X)),2)'
    blocks="if(eq(${band},0),255*(1-mod(X,2)),if(eq(${band},1),255*${bit},255*(1-${bit})))"
    code_input=$((${#inputs[@]} / 4))
    inputs+=(-f lavfi -i "color=c=black:s=16x6:r=$rate")
    graph="${graph/%\[base\]/[plain]};[${code_input}]format=gray,geq=lum='${blocks}',scale=640:240:flags=neighbor,setsar=1[code];[plain][code]overlay=0:0:shortest=1[base]"
fi

partial="${out%.avi}.part.avi"
ffmpeg -nostdin -v error -y "${inputs[@]}" -filter_complex "$graph" -map '[base]' \
    -t "$seconds" "${codec[@]}" "$partial"
mv -f "$partial" "$out"
