#!/usr/bin/env bash
# Redraws the application icons in packaging/linux/icons from the scalable
# mark assets/branding/fenro-mark.svg (installed itself as the scalable icon).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root="$here/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -fPIC "$here/render_icons.cpp" -o "$out/render_icons" $(pkg-config --cflags --libs Qt6Gui Qt6Svg)
QT_QPA_PLATFORM=offscreen "$out/render_icons" "$root/assets/branding/fenro-mark.svg" "$root/packaging/linux/icons/hicolor"
