#!/usr/bin/env bash
# Installs the Debian packages VK/L builds and tests with, only those missing.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config
  # the window and the engine
  libgtkmm-2.4-dev fonts-dejavu-core zlib1g-dev libbz2-dev liblzma-dev libzstd-dev libarchive-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick
  # UnicodeData.txt, which the case table is checked against
  unicode-data
  # archivers that make the archive tests' archives (and lhasa's listing checks them)
  zip unzip tar gzip bzip2 xz-utils zstd p7zip-full lhasa arj
  # the Debian packages and the installed tree: building (cpack), checking
  # (lintian, desktop-file-validate) and reading the manual pages
  dpkg-dev file lintian desktop-file-utils man-db
  # terminal conformance screens
  vttest
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -ne 0 ] && SUDO=sudo
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
