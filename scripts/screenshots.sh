#!/usr/bin/env bash
# Pictures of every page of the window in both interface languages, taken under Xvfb with a
# virtual display as the selected port: build/screenshots/en/ and build/screenshots/zh/.
#
#   bash scripts/screenshots.sh BUILD_DIR   (make screenshots: BUILD_DIR is build/release)
set -euo pipefail

build_dir=${1:-build/release}
vdisplay="$build_dir/tools/vdisplay/vistrel-vdisplay"
window="$build_dir/src/window/vistrel"
for program in "$vdisplay" "$window"; do
  [ -x "$program" ] || { echo "screenshots: $program is missing; build first" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "screenshots: xvfb-run is missing (make deps)" >&2; exit 1; }

source "$(dirname "$0")/lib/virtual-display.sh"
name="SHOTS_$$"
start_virtual_display "$vdisplay" "$name" || exit 1

# The window takes its language from the locale variables (zh_CN: Chinese, else English).
for lang in en zh; do
  case $lang in
    en) locale=en_US.UTF-8 ;;
    zh) locale=zh_CN.UTF-8 ;;
  esac
  out="build/screenshots/$lang"
  rm -rf "$out"
  mkdir -p "$out"
  env -u LC_ALL LC_MESSAGES=$locale timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$window" --port "$name" --screenshots "$out"
  echo "$out: $(ls "$out" | tr '\n' ' ')"
done
