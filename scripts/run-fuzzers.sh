#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ with Debian's clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in a build folder of their own and runs each for a while.
# A crash, a broken invariant, a leak or an input slower than FUZZ_TIMEOUT seconds fails
# the run; the input is kept as <build>/artifacts/<target>-crash-... to replay with
# `<build>/fuzz/<target> <file>`.
#
# Seeds: the project's own corpus (fuzz/corpus/<target>, where regression inputs go), the
# html5lib documents of tests/data, the demo tutorial's pages and what they contain (links,
# anchor names, titles). What a run learns stays in <build>/corpus/<target> for the next.
#
# Usage: run-fuzzers.sh [BUILD_DIR] [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_notes_page fuzz_link_dispatch fuzz_note_index fuzz_print_header fuzz_video_file)
fi
case $build in /*) ;; *) build=$here/$build ;; esac
jobs=${JOBS:-3}
compiler=${QUILLON_FUZZ_CXX:-clang++-14}
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_FUZZ=ON \
    -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

# Seeds taken from the project's files into <build>/seeds/<target>.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_notes_page,fuzz_link_dispatch,fuzz_note_index,fuzz_print_header,fuzz_video_file}

# Every html5lib document (the text between "#data" and the next "#" section) is one seed.
for dat in "$here"/tests/data/html5lib/*/*.dat; do
    awk -v out="$seeds/fuzz_notes_page/$(basename "$(dirname "$dat")")-$(basename "$dat" .dat)" '
        /^#data$/ { n++; inside = 1; file = out "-" n ".htm"; printf "" > file; next }
        /^#/ { inside = 0; next }
        inside { print >> file }
    ' "$dat"
done
for page in "$here"/demo/*.htm; do
    name=$(basename "$page" .htm)
    cp "$page" "$seeds/fuzz_notes_page/demo-$name.htm"
    # Link texts, with the first byte saying whether the desktop accepts them.
    { grep -o -i 'href="[^"]*"' "$page" || true; } | sed 's/^[^"]*"//; s/"$//' | sort -u |
        while IFS= read -r link; do
            printf '\001%s' "$link" >"$seeds/fuzz_link_dispatch/$name-$(printf '%s' "$link" | md5sum | cut -c1-12)"
        done
    # The page's anchor list as the viewer gives it, after a frame count and a frame.
    {
        printf '\x2c\x01\x00\x00\x96\x00\x00\x00'
        { grep -o -i 'name="[^"]*"' "$page" || true; } | sed 's/^[^"]*"//; s/"$//' | sort -f -u
    } >"$seeds/fuzz_note_index/$name-anchors"
    { grep -o -i '<title>[^<]*' "$page" || true; } | sed 's/^<title>//I' >"$seeds/fuzz_print_header/$name-title"
done

# Sanitizer settings of the runs; Qt without a display.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

mkdir -p "$build/artifacts" "$build/logs"
status=0
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    mkdir -p "$corpus"
    echo "== $target for $seconds s"
    if ! nice -n 10 "$build/fuzz/$target" -max_total_time="$seconds" \
        -timeout="${FUZZ_TIMEOUT:-25}" -rss_limit_mb=4096 -max_len="${FUZZ_MAX_LEN:-65536}" \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        "$corpus" "$here/fuzz/corpus/$target" "$seeds/$target" \
        >"$build/logs/$target.log" 2>&1; then
        echo "!! $target failed; see $build/logs/$target.log" >&2
        tail -60 "$build/logs/$target.log" >&2
        status=1
    fi
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)|cov:' \
        "$build/logs/$target.log" | tail -4 || true
done
exit $status
