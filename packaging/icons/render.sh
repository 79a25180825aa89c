#!/bin/sh
# Renders the hicolor PNG sizes from the icon's SVGs (rsvg-convert, Debian
# package librsvg2-bin). Run after changing an SVG and commit the PNGs: the
# packages take them as they are, so a build needs no SVG renderer.
# 16 to 24 pixels come from small.svg, the sails and hull alone: at those
# sizes the full picture's price line reads as a strike-through.
set -eu
cd "$(dirname "$0")"
for size in 16 22 24; do
  rsvg-convert -w "$size" -h "$size" small.svg -o "$size.png"
done
for size in 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" com.lumoratrade.Lumora.svg -o "$size.png"
done
