#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the player on the demo tutorial in BUILD_DIR/demo-tutorial.
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the player simply starts there. Without one the
# script starts a private Xvfb display, plays the video to its first note, saves a screenshot
# to BUILD_DIR/demo-screenshot.png, prints where it is and the window caption, then closes
# the player and the display again.
# Usage: run-demo.sh [BUILD_DIR]
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
tutorial=$build/demo-tutorial
program=$tutorial/quillon-video
if [ ! -x "$program" ]; then
    echo "run-demo: $program is missing; build first (make demo builds it)" >&2
    exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    cd "$tutorial"
    exec ./quillon-video
fi

for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "run-demo: no display and no $tool to make one (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
done

caption_prefix='    Quillon  video'
xvfb_pid='' program_pid='' log=$(mktemp)

cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
        for _ in $(seq 20); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$program_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -f "$log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "run-demo: $*" >&2
    if [ -s "$log" ]; then
        echo "--- player output ---" >&2
        tail -n 20 "$log" >&2
    fi
    exit 1
}

# A display number that no other server holds; Xvfb itself refuses a taken one (its lock file),
# so a race with another starter only costs a retry.
start_xvfb() {
    local n
    for n in $(seq 90 189); do
        if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
            continue
        fi
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            if [ -S "/tmp/.X11-unix/X$n" ] &&
                DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=''
    done
    return 1
}

# Waits up to $1 seconds for the caption to say "paused at frame N" with N above $2;
# sets frame to N.
wait_for_paused_frame() {
    local deadline=$((SECONDS + $1)) name
    while [ $SECONDS -lt $deadline ]; do
        name=$(xdotool getwindowname "$window" 2>/dev/null) || fail "the player window went away"
        if [[ $name =~ ^"$caption_prefix  -  paused  at  frame  "([0-9]+)$ ]] &&
            [ "${BASH_REMATCH[1]}" -gt "$2" ]; then
            frame=${BASH_REMATCH[1]}
            return 0
        fi
        kill -0 "$program_pid" 2>/dev/null || fail "the player ended"
        sleep 0.1
    done
    return 1
}

# Like `xdotool search --sync`, but gives up as soon as the player ends; sets window.
wait_for_window() {
    local deadline=$((SECONDS + $1))
    while [ $SECONDS -lt $deadline ]; do
        window=$(xdotool search --onlyvisible --name "^$caption_prefix" 2>/dev/null | head -n 1) ||
            true
        if [ -n "$window" ]; then
            return 0
        fi
        kill -0 "$program_pid" 2>/dev/null || fail "the player ended before showing its window"
        sleep 0.2
    done
    return 1
}

start_xvfb || fail "could not start Xvfb on a free display"
echo "Started Xvfb on $DISPLAY"

(cd "$tutorial" && exec env QT_QPA_PLATFORM=xcb ./quillon-video) >"$log" 2>&1 &
program_pid=$!

window='' frame=''
wait_for_window 30 || fail "no player window appeared within 30 s"

wait_for_paused_frame 30 -1 || fail "the video did not open within 30 s"
# Without a window manager nobody else gives the player the keyboard.
timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window"
xdotool key --clearmodifiers space
wait_for_paused_frame 60 0 || fail "the video did not pause at a note within 60 s"
sleep 0.5 # let the notes scroll and the picture settle before the shot

shot=$build/demo-screenshot.png
import -window "$window" "$shot"
caption=$(xdotool getwindowname "$window")
echo "Screenshot: $shot"
echo "Caption:    \"$caption\" (frame $frame)"
