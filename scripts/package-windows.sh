#!/usr/bin/env bash
# `make package-windows`: the zip of the Windows command-line tool,
# build/windows-package/vistrel-cli_<version>_windows-x64.zip: vistrel-cli.exe (an optimised
# mingw-w64 build), the vistrel.ini it reads beside itself, the README and the licences. The
# window is Linux-only for now. The built-in fonts are drawn by fontgen of the release build
# (build/release). Under Wine, the zipped program then has to tell its version.
# JOBS sets the build parallelism (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-2}

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows

echo "== fontgen for the build machine"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target fontgen

out=$root/build/windows-package
echo "== Windows build"
cmake -S tests/windows -B "$out" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVISTREL_PACKAGE=ON \
  -DVISTREL_HOST_FONTGEN="$root/build/release/tools/fontgen/fontgen" >/dev/null
cmake --build "$out" -j "$jobs" --target vistrel-cli
(cd "$out" && cpack --config CPackConfig.cmake)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
zip=$out/vistrel-cli_${version}_windows-x64.zip
echo "== $zip"
cmake -E tar tf "$zip"
check=$out/check
rm -rf "$check"
mkdir -p "$check"
(cd "$check" && cmake -E tar xf "$zip")
exe=$(find "$check" -name vistrel-cli.exe)
for file in vistrel.ini README.md COPYRIGHT.txt; do
  [ -f "$(dirname "$exe")/$file" ] || { echo "package-windows: $file is not beside the program" >&2; exit 1; }
done

export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 wineboot --init >/dev/null 2>&1 || true
  timeout 60 wineserver -w
fi
said=$(timeout 120 wine "$exe" --version | tr -d '\r')
wineserver -k 2>/dev/null || true
rm -rf "$check"
[ "$said" = "vistrel-cli $version" ] ||
  { echo "package-windows: the zipped program says \"$said\", not vistrel-cli $version" >&2; exit 1; }
echo "package-windows: $zip ($said)"
