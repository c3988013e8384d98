#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes small recordings shaped like today's screen recorders' output, one per container and
# rate mode, for the tests that step through them. Every picture carries its frame number
# (scripts/make-test-video.sh draws it): outside AVI the number drawn into picture N is N,
# the picture's place in presentation order; in AVI it is the picture's slot.
#
# Usage: make-test-recordings.sh OUT_DIR
#
#   cfr.mkv          40 pictures at 10 a second, H.264 with B-frames (OBS-like)
#   vfr.mp4          40 pictures at 10, then 30, then 5 a second, H.264 with B-frames
#   no-rate.webm     40 pictures at varying times, VP8, no DefaultDuration: no declared
#                    rate at all (GNOME's screencast)
#   gaps.mkv         40 pictures at 10 a second with two pauses of the recorder (0.3 s
#                    after picture 14, 0.5 s after picture 29), VP9
#   dropped.avi      40 slots at 10 a second, MJPEG; slots 18, 19 and 33 hold no picture
#   fragmented.mp4   40 pictures at 10 a second, fragmented MP4, H.264 with B-frames
#   late-video.mp4   40 pictures at 10 a second starting 0.5 s after the sound (AAC)
#   long-audio.mkv   40 pictures at 10 a second (4 s) and 7 s of sound (Vorbis)
#   long-audio.avi   40 slots at 10 a second (4 s), MJPEG, and 7 s of sound (MP3): the
#                    file's duration is the sound's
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

fresh() {
    [ "$out/$1" -nt "$0" ]
}

# Builds a file in the work folder, then moves it into place under its name.
make() {
    local name=$1
    shift
    fresh "$name" && return
    "$@" "$work/$name"
    mv -f "$work/$name" "$out/$name"
}

base=$work/base.avi
bash "$numbered" "$base" 40 intra

h264=(-c:v libx264 -preset veryfast -crf 12 -x264-params bframes=2:keyint=20 -pix_fmt yuv420p)
# Picture times (seconds) of the variable-rate files: 10 a second, then 30, then 5.
vfr_times='if(lt(N,15),N/10,if(lt(N,30),1.5+(N-15)/30,2+(N-30)/5))'

cfr_mkv() { quiet_ffmpeg -i "$base" "${h264[@]}" "$1"; }

vfr_mp4() {
    quiet_ffmpeg -i "$base" -vf "settb=1/1000,setpts='(${vfr_times})/TB'" \
        -fps_mode vfr -enc_time_base 1/1000 "${h264[@]}" -video_track_timescale 1000 "$1"
}

# ffmpeg writes a DefaultDuration for the rate it was given; a recorder with variable-rate
# caps writes none. The element (ID 23 E3 83) is overwritten in place by a Void element of
# the same length.
no_rate_webm() {
    quiet_ffmpeg -i "$base" -vf "settb=1/1000,setpts='(${vfr_times})/TB'" \
        -fps_mode vfr -enc_time_base 1/1000 -c:v libvpx -b:v 2M -deadline realtime -cpu-used 8 "$1"
    python3 - "$1" <<'EOF'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
at = data.find(bytes([0x23, 0xE3, 0x83]))
if at < 0 or data[at + 3] & 0x80 == 0:
    sys.exit('no one-byte-sized DefaultDuration found')
length = 4 + (data[at + 3] & 0x7F)
data[at:at + length] = bytes([0xEC, 0x80 | (length - 2)]) + bytes(length - 2)
open(path, 'wb').write(data)
EOF
}

gaps_mkv() {
    quiet_ffmpeg -i "$base" \
        -vf "settb=1/1000,setpts='(N/10+if(gte(N,15),0.3,0)+if(gte(N,30),0.5,0))/TB'" \
        -fps_mode vfr -enc_time_base 1/1000 \
        -c:v libvpx-vp9 -b:v 2M -deadline realtime -cpu-used 8 "$1"
}

dropped_avi() {
    quiet_ffmpeg -i "$base" -vf "select='not(eq(n,18)+eq(n,19)+eq(n,33))'" \
        -fps_mode passthrough -c:v mjpeg -q:v 3 -pix_fmt yuvj420p "$1"
}

fragmented_mp4() {
    quiet_ffmpeg -i "$base" "${h264[@]}" -movflags frag_keyframe+empty_moov+default_base_moof \
        "$1"
}

late_video_mp4() {
    quiet_ffmpeg -f lavfi -i "sine=frequency=440:duration=4.5" -itsoffset 0.5 -i "$base" \
        -map 1:v -map 0:a -fps_mode passthrough "${h264[@]}" -c:a aac -b:a 64k "$1"
}

long_audio_mkv() {
    quiet_ffmpeg -i "$base" -f lavfi -i "sine=frequency=440:duration=7" \
        -map 0:v -map 1:a "${h264[@]}" -c:a libvorbis "$1"
}

# The pictures keep their slots 0 to 39: without -avoid_negative_ts the MP3 encoder's delay
# would push every picture after the first one slot on.
long_audio_avi() {
    quiet_ffmpeg -i "$base" -f lavfi -i "sine=frequency=440:duration=7" \
        -map 0:v -map 1:a -c:v copy -c:a libmp3lame -b:a 64k -avoid_negative_ts disabled "$1"
}

make cfr.mkv cfr_mkv
make vfr.mp4 vfr_mp4
make no-rate.webm no_rate_webm
make gaps.mkv gaps_mkv
make dropped.avi dropped_avi
make fragmented.mp4 fragmented_mp4
make late-video.mp4 late_video_mp4
make long-audio.mkv long_audio_mkv
make long-audio.avi long_audio_avi
