#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Generates the demo tutorial's video: a one-minute imitation of a screen recording in which
# a small web page is written in an editor and previewed in a browser, step by step.
# Usage: make-demo-video.sh OUT.avi
#
# 800x500, 10 fps, 600 frames, MPEG-4 part 2 in AVI (a keyframe every 10 frames, no B-frames),
# drawn entirely by ffmpeg filters so nothing binary is kept in the source tree.
# The steps start at these frames; the notes document's anchors match them:
#     0 title card              60 step 1, open the editor     110 the editor window opens
#   150 step 2, a heading      250 step 3, a list             350 step 4, save the file
#   400 the save dialog        450 step 5, preview            540 the end card
# Every frame shows its own number in the bottom-right corner of the taskbar.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT.avi" >&2
    exit 2
fi
out=$1

find_font() {
    local f
    for f in "$@"; do
        if [ -r "$f" ]; then
            echo "$f"
            return 0
        fi
    done
    echo "make-demo-video: none of these fonts is installed: $*" >&2
    return 1
}
sans=$(find_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
    /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf)
bold=$(find_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
    /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf)
mono=$(find_font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf \
    /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf)
# The pointer is an arrow glyph; only DejaVu Sans is sure to have it.
arrow_font=$(find_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

filters=()
text_count=0

# Texts go through files, so that no character of theirs needs filter-graph escaping.
# Sets text_path (no command substitution: the counter must survive the call).
text_file() {
    text_count=$((text_count + 1))
    text_path="$work/text$text_count.txt"
    printf '%s' "$1" >"$text_path"
}

# box X Y W H COLOUR [FROM TO]: a filled rectangle, shown from second FROM until before TO.
box() {
    local f="drawbox=x=$1:y=$2:w=$3:h=$4:color=$5:t=fill"
    [ $# -ge 7 ] && f+=":enable='between(t,$6,$7-0.01)'"
    filters+=("$f")
}

# text X Y SIZE COLOUR FONT TEXT [FROM TO]
text() {
    text_file "$6"
    local f="drawtext=fontfile=$5:textfile=$text_path:expansion=none"
    f+=":x=$1:y=$2:fontsize=$3:fontcolor=$4"
    [ $# -ge 8 ] && f+=":enable='between(t,$7,$8-0.01)'"
    filters+=("$f")
}

# Piecewise-linear path through "t:x:y" waypoints, as two ffmpeg expressions in t.
path_expr() {
    local axis=$1
    shift
    local expr="" close="" prev_t="" prev_v="" point t x y v
    for point in "$@"; do
        IFS=: read -r t x y <<<"$point"
        if [ "$axis" = x ]; then v=$x; else v=$y; fi
        if [ -z "$prev_t" ]; then
            expr="if(lt(t,$t),$v,"
            close=")"
        else
            expr+="if(lt(t,$t),$prev_v+($v-$prev_v)*(t-$prev_t)/($t-$prev_t),"
            close+=")"
        fi
        prev_t=$t prev_v=$v
    done
    echo "$expr$prev_v$close"
}

# --- the desktop ----------------------------------------------------------------------------
filters+=("drawgrid=w=40:h=40:t=1:color=0x3a6f9e@0.5")
for icon in "30:70:Editor" "30:170:Browser" "30:270:Files"; do
    IFS=: read -r ix iy label <<<"$icon"
    box "$((ix + 8))" "$iy" 48 48 0xf0f0f0
    box "$((ix + 14))" "$((iy + 8))" 36 6 0x5080b0
    box "$((ix + 14))" "$((iy + 20))" 30 4 0x909090
    box "$((ix + 14))" "$((iy + 30))" 24 4 0x909090
    text "$ix" "$((iy + 54))" 14 white "$sans" "$label"
done
# taskbar with the frame number
box 0 470 800 30 0x202830
box 6 474 70 22 0x3c6e3c
text 16 478 15 white "$bold" "start"
filters+=("drawtext=fontfile=$mono:text='frame %{frame_num}':x=680:y=479:fontsize=14:fontcolor=0xd0d0d0")

# --- step 1: open the editor (double-click on its icon) ---------------------------------------
box 34 66 56 78 0xffffff@0.35 9.6 10.6
# --- the editor window, from 11 s to the end of step 4 ------------------------------------------
box 150 60 600 380 0x606060 11 45
box 152 62 596 376 white 11 45
box 152 62 596 26 0x2a4d80 11 45
text 160 67 16 white "$bold" "index.htm  -  Editor" 11 41
text 160 67 16 white "$bold" "index.htm  -  Editor   (saved)" 41 45
box 152 88 596 22 0xe8e8e8 11 45
text 162 92 14 black "$sans" "File     Edit     View     Help" 11 45

line_y() { echo $((122 + 22 * $1)); }
typed=(
    "15:<html>"
    "16:<body>"
    "18:<h1>My first page</h1>"
    "21:<p>Written in five steps.</p>"
    "26:<ul>"
    "27:  <li>open the editor</li>"
    "29:  <li>type the text</li>"
    "31:  <li>save and preview</li>"
    "33:</ul>"
    "34:</body></html>"
)
n=0
for entry in "${typed[@]}"; do
    from=${entry%%:*}
    text 166 "$(line_y $n)" 16 0x202020 "$mono" "${entry#*:}" "$from" 45
    n=$((n + 1))
done

# --- step 4: File menu, then the save dialog ---------------------------------------------------
box 158 110 150 80 0xf4f4f4 37 40
text 168 116 14 black "$sans" "New" 37 40
box 160 138 146 22 0x2a4d80 38.2 40
text 168 141 14 black "$sans" "Save as ..." 37 38.2
text 168 141 14 white "$sans" "Save as ..." 38.2 40
text 168 166 14 black "$sans" "Quit" 37 40
box 250 180 320 140 0x404040 40 41
box 252 182 316 136 0xf0f0f0 40 41
box 252 182 316 24 0x2a4d80 40 41
text 260 186 15 white "$bold" "Save as" 40 41
text 262 222 14 black "$sans" "File name" 40 41
box 340 218 210 22 white 40 41
text 346 222 14 black "$mono" "index.htm" 40 41
box 470 282 80 24 0x2a4d80 40 41
text 492 286 14 white "$bold" "Save" 40 41

# --- step 5: the browser preview -----------------------------------------------------------
box 120 50 640 400 0x606060 45 54
box 122 52 636 396 white 45 54
box 122 52 636 26 0x7a3a20 45 54
text 130 57 16 white "$bold" "My first page  -  Browser" 45 54
box 122 78 636 26 0xececec 45 54
text 132 83 14 0x404040 "$sans" "file   index.htm" 45 54
text 140 124 30 black "$bold" "My first page" 46 54
text 140 176 17 black "$sans" "Written in five steps." 46 54
text 160 216 17 black "$sans" "-  open the editor" 47 54
text 160 244 17 black "$sans" "-  type the text" 47.5 54
text 160 272 17 black "$sans" "-  save and preview" 48 54

# --- title and end cards --------------------------------------------------------------------
box 100 120 600 220 0x101820@0.85 0 6
text 140 160 34 white "$bold" "Quillon video demo" 0 6
text 140 220 20 0xd8e0ff "$sans" "A small web page in five steps" 0 6
text 140 270 16 0xb0b8d0 "$sans" "Press the space bar to play to the next note." 0 6
box 100 120 600 220 0x101820@0.85 54 60
text 140 160 34 white "$bold" "Done" 54 60
text 140 220 20 0xd8e0ff "$sans" "Home goes back to the first frame." 54 60

# --- the step banner at the top ------------------------------------------------------------
box 0 0 800 36 0x000000@0.65 6 54
steps=(
    "6:15:Step 1 of 5  -  Open the editor"
    "15:25:Step 2 of 5  -  Type a heading"
    "25:35:Step 3 of 5  -  Add a list"
    "35:45:Step 4 of 5  -  Save the file"
    "45:54:Step 5 of 5  -  Preview in the browser"
)
for step in "${steps[@]}"; do
    IFS=: read -r from to title <<<"$step"
    text 14 8 20 0xffe070 "$bold" "$title" "$from" "$to"
done

# --- the pointer: moves between waypoints "seconds:x:y" ---------------------------------------
waypoints=(
    "0:600:400" "6:600:400" "9:60:95" "11:60:95" "13:420:300" "15:420:300"
    "18:560:170" "25:560:170" "28:600:260" "35:600:260" "37:175:98" "37.5:175:98"
    "38.2:200:148" "40:200:148" "40.5:505:293" "41:505:293" "43:640:380"
    "45:640:380" "47:300:150" "54:300:150" "57:600:400" "60:600:400"
)
px=$(path_expr x "${waypoints[@]}")
py=$(path_expr y "${waypoints[@]}")
filters+=("drawtext=fontfile=$arrow_font:text='↖':expansion=none:fontsize=30:fontcolor=black:borderw=2:bordercolor=white:x='$px':y='$py'")

graph="color=c=0x2e5e8c:s=800x500:r=10:d=60,format=yuv420p"
for f in "${filters[@]}"; do
    graph+=",$f"
done
printf '%s' "$graph" >"$work/graph.txt"

mkdir -p "$(dirname "$out")"
tmp_out="$out.partial.avi"
ffmpeg -nostdin -hide_banner -loglevel error -y -filter_complex_script "$work/graph.txt" \
    -frames:v 600 -c:v mpeg4 -q:v 4 -g 10 -bf 0 -an -fflags +bitexact \
    -flags:v +bitexact "$tmp_out"
mv -f "$tmp_out" "$out"
