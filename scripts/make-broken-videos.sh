#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a set of damaged and odd videos for the tests that open them with the real program.
# Every file is named for what it is; the tests copy each one in as video_video.avi.
#
# Usage: make-broken-videos.sh OUT_DIR
#
#   empty.avi            no bytes at all
#   header-only.avi      an AVI cut just before its first frame
#   cut-10.avi, cut-50.avi, cut-90.avi
#                        a frame-numbered 100-frame AVI (mjpeg) cut at 10, 50 and 90 % of
#                        its bytes (no index at the end)
#   jpeg.avi             a JPEG picture
#   text.avi             a text file
#   matroska.avi         a frame-numbered 50-frame Matroska file
#   mp4.avi              a frame-numbered 50-frame MP4 file
#   audio-only.avi       3 s of sound in an AVI, no picture
#   one-frame.avi        a frame-numbered AVI of a single frame
#   zero-frames.avi      an AVI with a video stream that holds no frame
#   variable-rate.avi    a frame-numbered MP4 of 60 frames whose frame times vary
#   huge-size.avi        a frame-numbered AVI whose header declares a picture of
#                        2147483647 x 2147483647 and 4294967295 frames
#   4k.avi               10 frames of 3840 x 2160
# A file is made again only when this script is newer than it.
set -euo pipefail

out=$1
case $out in -*) out=./$out ;; esac
here=$(cd "$(dirname "$0")" && pwd)
numbered=$here/make-test-video.sh
mkdir -p "$out"
work=$(mktemp -d "$out/.work-XXXXXX")
trap 'rm -rf "$work"' EXIT

quiet_ffmpeg() {
    ffmpeg -nostdin -hide_banner -loglevel error -y "$@"
}

# Writes a little-endian 32-bit number into a file at a byte offset.
poke32() {
    local file=$1 offset=$2 value=$3
    printf '%b' "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $(((value >> 8) & 255)) \
        $(((value >> 16) & 255)) $(((value >> 24) & 255)))" |
        dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# The byte offset of the first occurrence of a four-character code.
offset_of() {
    grep -obUa -m1 "$2" "$1" | head -1 | cut -d: -f1
}

cut_at_percent() {
    local size
    size=$(stat -c %s "$1")
    head -c $((size * $2 / 100)) "$1" >"$3"
}

fresh() {
    [ "$out/$1" -nt "$0" ]
}

base=$work/base.avi
bash "$numbered" "$base" 100 intra

fresh empty.avi || : >"$out/empty.avi"
fresh header-only.avi || head -c "$(offset_of "$base" movi)" "$base" >"$out/header-only.avi"
for percent in 10 50 90; do
    fresh "cut-$percent.avi" || cut_at_percent "$base" "$percent" "$out/cut-$percent.avi"
done
fresh jpeg.avi || quiet_ffmpeg -f lavfi -i "testsrc2=s=320x240" -frames:v 1 -f image2 \
    -c:v mjpeg "$out/jpeg.avi"
fresh text.avi || printf 'This is not a video.\nJust some notes about one.\n' >"$out/text.avi"
if ! fresh matroska.avi; then
    bash "$numbered" "$work/numbered.mkv" 50 intra
    mv "$work/numbered.mkv" "$out/matroska.avi"
fi
if ! fresh mp4.avi; then
    bash "$numbered" "$work/numbered.mp4" 50 intra
    mv "$work/numbered.mp4" "$out/mp4.avi"
fi
fresh audio-only.avi || quiet_ffmpeg -f lavfi -i "sine=frequency=440:duration=3" \
    -c:a pcm_s16le -f avi "$out/audio-only.avi"
if ! fresh one-frame.avi; then
    bash "$numbered" "$work/one.avi" 1 intra
    mv "$work/one.avi" "$out/one-frame.avi"
fi
fresh zero-frames.avi || quiet_ffmpeg -f lavfi -i "testsrc2=s=320x240:r=10" -frames:v 0 \
    -c:v mjpeg -f avi "$out/zero-frames.avi"
if ! fresh variable-rate.avi; then
    # Frames 0-19 at 10 a second, 20-39 at 30 a second, 40-59 at 5 a second.
    quiet_ffmpeg -i "$base" -frames:v 60 \
        -vf "setpts='(if(lt(N,20),N/10,if(lt(N,40),2+(N-20)/30,2+20/30+(N-40)/5)))/TB'" \
        -fps_mode vfr -c:v mjpeg -q:v 3 -f mp4 "$out/variable-rate.avi"
fi
if ! fresh huge-size.avi; then
    cp "$base" "$work/huge.avi"
    avih=$(offset_of "$work/huge.avi" avih)
    strf=$(offset_of "$work/huge.avi" strf)
    poke32 "$work/huge.avi" $((avih + 8 + 16)) 4294967295 # total frames
    poke32 "$work/huge.avi" $((avih + 8 + 32)) 2147483647 # width
    poke32 "$work/huge.avi" $((avih + 8 + 36)) 2147483647 # height
    poke32 "$work/huge.avi" $((strf + 8 + 4)) 2147483647  # picture width
    poke32 "$work/huge.avi" $((strf + 8 + 8)) 2147483647  # picture height
    mv "$work/huge.avi" "$out/huge-size.avi"
fi
fresh 4k.avi || quiet_ffmpeg -f lavfi -i "testsrc2=s=3840x2160:r=10" -frames:v 10 \
    -c:v mjpeg -q:v 5 -pix_fmt yuvj420p -f avi "$out/4k.avi"
