#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the checks of .clang-tidy on the program's own sources (platform/,
# player/, notes/, app/, the main file among them), compiled as the build compiles them (its
# compile_commands.json). Any finding fails.
# Usage: run-clang-tidy.sh [BUILD_DIR] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "no $build/compile_commands.json: configure the build first" >&2
    exit 2
fi
# The files of the product only: not the tests, benchmarks or fuzzers, not moc's output.
here=$(pwd)
sources="^$here/(platform|player|notes|app)/[^/]+\.cpp$"
run-clang-tidy -p "$build" -j "$jobs" -quiet "$sources"
