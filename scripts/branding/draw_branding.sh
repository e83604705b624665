#!/usr/bin/env bash
# Redraws assets/branding/*.png from draw_branding.cpp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -fPIC "$here/draw_branding.cpp" -o "$out/draw_branding" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$out/draw_branding" "$here/../../assets/branding"
