#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Quillon Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that a task needs:
#   build  building, installing and running the program (make install)
#   test   also testing it, running the demo, the benchmarks, the sanitizers and the fuzzers
#          (make test, make demo; the default)
#   deb    building and checking the Debian package (make deb)
# Idempotent: packages already present are not touched; apt runs only when something is missing.
# Usage: install-deps.sh [build|test|deb]
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-wayland libqt6printsupport6 qt6-svg-dev libgl-dev
  libmpv-dev libmpv2 libavformat-dev libgumbo-dev libxcb1-dev
  shared-mime-info desktop-file-utils
)
test_packages=(
  git ffmpeg
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils imagemagick libx11-dev libxtst-dev
  poppler-utils fonts-liberation2 fonts-dejavu-core
  libglib2.0-bin xdg-utils file
  openbox appstream
  weston qt6-gtk-platformtheme
  at-spi2-core python3-pyatspi dbus man-db
  clang libclang-rt-14-dev llvm
  reuse shellcheck clang-tidy
)
deb_packages=(
  debhelper dpkg-dev fakeroot lintian devscripts
)

case ${1:-test} in
build) packages=("${build_packages[@]}") ;;
test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
deb) packages=("${build_packages[@]}" "${deb_packages[@]}") ;;
*)
  echo "usage: $0 [build|test|deb]" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once: wait for the package lock instead of failing.
apt_options=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" update -q
"${sudo_cmd[@]}" apt-get "${apt_options[@]}" install -y -q --no-install-recommends "${missing[@]}"
