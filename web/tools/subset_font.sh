#!/bin/sh
# Cuts the UI font (Debian's python3-fonttools, run by the system python that holds it) to the characters the renderer's atlas bakes (space to U+00FF, Latin-1: see
# Font::kFirstChar and Font::kCharCount), so the page downloads only glyphs it can draw.
#   subset_font.sh SOURCE.ttf OUT.ttf
set -eu
mkdir -p "$(dirname "$2")"
/usr/bin/python3 -m fontTools.subset "$1" --unicodes=U+0020-00FF --layout-features='' --no-hinting --desubroutinize \
  --name-IDs='*' --output-file="$2"
