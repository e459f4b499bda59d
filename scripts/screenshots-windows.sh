#!/usr/bin/env bash
# `make screenshots-windows`: pictures of every page of the Windows window in both interface
# languages, taken under Wine with Qt's windows platform plugin on Xvfb and a virtual display as
# the selected port: build/screenshots-windows/en/ and zh/. Builds what it needs: Qt for Windows
# (scripts/build-qt-windows.sh, cached), fontgen and the virtual display in build/debug-test, and
# the window in the Windows build build/windows (the one `make test-windows` uses).
# JOBS sets the build parallelism (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows
qt_windows=$(bash scripts/build-qt-windows.sh)

linux_build=$root/build/debug-test
windows_build=$root/build/windows
cmake --preset debug-test >/dev/null
cmake --build --preset debug-test -j "$jobs" --target fontgen vistrel-vdisplay
cmake -S tests/windows -B "$windows_build" -G Ninja \
  --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DVISTREL_HOST_FONTGEN="$linux_build/tools/fontgen/fontgen" \
  -DVISTREL_QT_WINDOWS="$qt_windows" >/dev/null
cmake --build "$windows_build" -j "$jobs" --target vistrel

source scripts/lib/wine.sh
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash scripts/lib/windows-window-pictures.sh \
  "$windows_build/core/window/vistrel.exe" "$root/build/screenshots-windows" \
  "$windows_build/wineprefix" "$linux_build/tools/vdisplay/vistrel-vdisplay" \
  "$(wine_path "$qt_windows/bin")"
