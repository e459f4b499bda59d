#!/usr/bin/env bash
# Pictures of every page of the window in each interface language (src/support/UiLanguages.txt),
# taken under Xvfb with a virtual display as the selected port: build/screenshots/en/ and
# build/screenshots/zh/, and the same at 150 % and 200 % scaling (en-150/, en-200/, zh-150/,
# zh-200/).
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
source "$(dirname "$0")/lib/ui-languages.sh"
source "$(dirname "$0")/lib/project-fonts.sh"
# Drawn with the project's font set, as the window's tests are, whatever fonts this machine holds.
use_project_fonts "$build_dir" || exit 1
name="SHOTS_$$"
start_virtual_display "$vdisplay" "$name" || exit 1

# The window takes its language from the locale variables (the list's locale of each language).
# Each language at 100 % (build/screenshots/en/), and at 150 % and 200 % scaling on a 1920 x 1080
# screen (build/screenshots/en-150/, en-200/), where the window fits the screen and may scroll.
for lang in $(ui_language_codes); do
  locale=$(ui_language_locale "$lang")
  for scale in 100 150 200; do
    out="build/screenshots/$lang"
    screen="1280x1024x24"
    factor=1
    if [ "$scale" != 100 ]; then
      out="build/screenshots/$lang-$scale"
      screen="1920x1080x24"
      factor=$(awk "BEGIN { print $scale / 100 }")
    fi
    rm -rf "$out"
    mkdir -p "$out"
    env -u LC_ALL LC_MESSAGES=$locale QT_SCALE_FACTOR=$factor timeout 120 \
      xvfb-run -a -s "-screen 0 $screen" "$window" --port "$name" --screenshots "$out"
    echo "$out: $(ls "$out" | tr '\n' ' ')"
  done
done
