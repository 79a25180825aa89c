#!/bin/sh
# Renders the hicolor PNG sizes from the icon's SVG (rsvg-convert, Debian
# package librsvg2-bin). Run after changing the SVG and commit the PNGs: the
# packages take them as they are, so a build needs no SVG renderer.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" com.lumoratrade.Lumora.svg -o "$size.png"
done
