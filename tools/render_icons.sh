#!/usr/bin/env bash
# Renders the theme icons dist/icons/varkel-<size>.png from varkel.svg with
# rsvg-convert (Debian package librsvg2-bin). Run it after changing the SVG;
# the PNGs are kept in the repository, so building needs no renderer.
set -euo pipefail
cd "$(dirname "$0")/../dist/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" -o "varkel-$size.png" varkel.svg
done
