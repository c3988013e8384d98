# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Test videos whose frames carry their own frame number (scripts/make-test-video.sh says how
# the number is drawn), made once into ${CMAKE_BINARY_DIR}/test-videos by the fixture
# `test_videos`. A test that needs them sets FIXTURES_REQUIRED test_videos. Files:
#   intra.avi     300 frames (30 s at 10 fps), every frame a keyframe (mjpeg)
#   longgop.avi   600 frames (60 s), keyframes at frames 0 and 300 only (mpeg4)
#   short.avi      25 frames (2.5 s), every frame a keyframe (mjpeg)
#   large.avi      30 frames (3 s) of 1280x720, every frame a keyframe (mjpeg): the numbered
#                  picture top-left on black, a white 32x32 square in the bottom-right corner
#   mid.avi        30 frames of 800x512, made like large.avi: a picture that fits the
#                  designed panel but not the video box of a short screen
#   lines.avi      40 frames, lossless (ffv1), white lines one pixel wide at every 7th
#                  column below the number rows
# and damaged copies of short.avi (scripts/make-damaged-test-video.sh) whose header is wrong
# about the length:
#   declares-fewer.avi  the header says 20 frames
#   declares-more.avi   the header says 30 frames
#   cut.avi             cut after 150000 bytes: no index, about 18 frames left
# A file is made again only when a script is newer than it.
set(QUILLON_TEST_VIDEO_DIR ${CMAKE_BINARY_DIR}/test-videos)

add_test(NAME platform_test_videos
    COMMAND bash -c [=[
set -euo pipefail
dir=$1
script=$2
damage_script=$3
mkdir -p "$dir"
make_video() {
    local name=$1
    if [ "$dir/$name" -nt "$script" ]; then return; fi
    local part="$dir/${name%.avi}.part.avi"
    bash "$script" "$part" "$2" "$3" ${4:+"$4"}
    mv -f "$part" "$dir/$name"
}
make_video intra.avi 300 intra
make_video longgop.avi 600 longgop
make_video short.avi 25 intra
make_video large.avi 30 intra 1280x720
make_video mid.avi 30 intra 800x512
make_video lines.avi 40 lines
make_damaged() {
    local name=$1
    if [ "$dir/$name" -nt "$damage_script" ] && [ "$dir/$name" -nt "$dir/short.avi" ]; then
        return
    fi
    bash "$damage_script" "$dir/short.avi" "$dir/$name" "$2"
}
make_damaged declares-fewer.avi declare=20
make_damaged declares-more.avi declare=30
make_damaged cut.avi cut=150000
]=] make-test-videos ${QUILLON_TEST_VIDEO_DIR} ${CMAKE_SOURCE_DIR}/scripts/make-test-video.sh
    ${CMAKE_SOURCE_DIR}/scripts/make-damaged-test-video.sh)
set_tests_properties(platform_test_videos PROPERTIES FIXTURES_SETUP test_videos LABELS platform)

foreach(video_test platform_mpv_video platform_frame_code player_playback_on_mpv)
    if(TEST ${video_test})
        set_tests_properties(${video_test} PROPERTIES FIXTURES_REQUIRED test_videos)
    endif()
endforeach()
if(TEST notes_slow_opener)
    set_tests_properties(notes_slow_opener PROPERTIES FIXTURES_REQUIRED test_videos)
endif()
