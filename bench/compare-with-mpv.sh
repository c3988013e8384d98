#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Our player side by side with the mpv command-line player on the same videos under one
# private Xvfb (bench/compare_with_mpv.py). mpv and perf are needed by this benchmark only,
# so it installs them itself; the tests never use them. With --install-only it installs them
# and stops (for the far-seek benchmark, which times mpv too).
# Usage: compare-with-mpv.sh [--install-only] [BUILD]
set -euo pipefail
install_only=
if [ "${1:-}" = --install-only ]; then
  install_only=1
  shift
fi
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)

packages=(mpv linux-perf ffmpeg xvfb xdotool python3)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt_options=(-o DPkg::Lock::Timeout=600)
  "${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -q
  "${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

[ -z "$install_only" ] || exit 0
exec python3 "$here/compare_with_mpv.py" "$build"
