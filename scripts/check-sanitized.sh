#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the project and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (leak checking on) in a build folder of its own, and runs every test there, the tests that
# drive the real program under Xvfb included. Any sanitizer report fails the run, also one
# from a program that a test started and did not look at the exit of: every instrumented
# process writes its reports to files under <build>/sanitizer-reports, and a report file
# found after the tests is a failure.
#
# Usage: check-sanitized.sh [BUILD_DIR] [JOBS] [CTEST_ARGUMENTS...]
# (for example `-R platform_` to run some of the tests only)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-sanitized}
jobs=${2:-3}
shift $(($# < 2 ? $# : 2))
case $build in /*) ;; *) build=$here/$build ;; esac

compiler=${QUILLON_SANITIZE_CXX:-clang++-14}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"

start=$(date +%s)
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j "$jobs"
built=$(date +%s)

reports=$build/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
supp=$here/scripts/sanitizers
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp:log_path=$reports/ubsan"

status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 900 "$@") || status=$?
tested=$(date +%s)

# A report names an error ("ERROR: AddressSanitizer", "runtime error", a SUMMARY line); a file
# that holds only the runtime's warnings (a symbolizer that could not be started, as when a
# test ends a program while it writes) is shown but fails nothing.
shopt -s nullglob
found=()
for report in "$reports"/*; do
    if grep -qE 'ERROR: |runtime error|^SUMMARY: ' "$report"; then
        found+=("$report")
    else
        echo "=== sanitizer warnings only, $report"
        cat "$report"
    fi
done
if [ ${#found[@]} -gt 0 ]; then
    for report in "${found[@]}"; do
        echo "=== sanitizer report $report"
        cat "$report"
    done
    echo "check-sanitized: ${#found[@]} sanitizer report(s)" >&2
    status=1
fi
echo "check-sanitized: build $((built - start)) s, tests $((tested - built)) s"
exit $status
