#!/usr/bin/env bash
# `make package-windows`: the zip of Vistrel for Windows,
# build/windows-package/vistrel_<version>_windows-x64.zip: vistrel.exe (the window) with the Qt
# libraries, plugins and Chinese catalogue it loads beside it, vistrel-cli.exe, the vistrel.ini
# both read beside themselves, the README and the licences (optimised mingw-w64 builds; Qt from
# scripts/build-qt-windows.sh). The built-in fonts are drawn by fontgen of the release build
# (build/release).
#
# The zip is then checked as a user would meet it: unpacked into a clean Wine prefix, the
# command-line tool tells its version, and the window (Qt's windows platform on Xvfb) starts,
# finds a virtual display on COM5 and saves a picture of every page in both languages
# (build/windows-package/pictures/).
# JOBS sets the build parallelism (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows
qt_windows=$(bash scripts/build-qt-windows.sh)

echo "== fontgen and the virtual display for the build machine"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target fontgen vistrel-vdisplay

out=$root/build/windows-package
echo "== Windows build"
cmake -S tests/windows -B "$out" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVISTREL_PACKAGE=ON -DVISTREL_QT_WINDOWS="$qt_windows" \
  -DVISTREL_HOST_FONTGEN="$root/build/release/tools/fontgen/fontgen" >/dev/null
cmake --build "$out" -j "$jobs" --target vistrel-cli vistrel
rm -f "$out"/vistrel*_windows-x64.zip
(cd "$out" && cpack --config CPackConfig.cmake)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
zip=$out/vistrel_${version}_windows-x64.zip
echo "== $zip ($(du -k "$zip" | cut -f1) KiB)"
cmake -E tar tf "$zip"
check=$out/check
rm -rf "$check"
mkdir -p "$check"
(cd "$check" && cmake -E tar xf "$zip")
exe=$(find "$check" -name vistrel.exe)
[ -n "$exe" ] || { echo "package-windows: no vistrel.exe in the zip" >&2; exit 1; }
top=$(dirname "$exe")
for file in vistrel-cli.exe vistrel.ini README.md COPYRIGHT.txt Qt6Core.dll Qt6Gui.dll \
  Qt6Widgets.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
  translations/qtbase_zh_CN.qm QT-NOTICE.txt LICENSE-LGPL-3.0.txt; do
  [ -f "$top/$file" ] || { echo "package-windows: $file is not beside the program" >&2; exit 1; }
done

# A clean prefix: nothing of an earlier run, no Qt but the zip's.
source scripts/lib/wine.sh
rm -rf "$out/wineprefix"
use_wine_prefix "$out/wineprefix"
said=$(env -u DISPLAY timeout 120 wine "$top/vistrel-cli.exe" --version | tr -d '\r')
wineserver -k 2>/dev/null || true
[ "$said" = "vistrel-cli $version" ] ||
  { echo "package-windows: the zipped program says \"$said\", not vistrel-cli $version" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/lib/windows-window-pictures.sh \
  "$top/vistrel.exe" "$out/pictures" "$out/wineprefix" \
  "$root/build/release/tools/vdisplay/vistrel-vdisplay"
rm -rf "$check"
echo "package-windows: $zip ($said; the window took its pictures)"
