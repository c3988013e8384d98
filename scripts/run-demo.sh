#!/usr/bin/env bash
# Starts the player on the demo tutorial (filled in with the player window).
set -euo pipefail
build=${1:-build}
exec "$build/demo-tutorial/quillon-video"
