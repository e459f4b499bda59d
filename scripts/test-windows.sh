#!/usr/bin/env bash
# `make test-windows`: cross-builds the core library, the command-line tool, the window and the
# Windows tests with mingw-w64, and runs them under Wine:
#   1. Qt for Windows (scripts/build-qt-windows.sh: built once, then taken from its cache);
#   2. what the comparison needs of the Linux test build (vistrel-cli, the virtual display, the
#      comparison test, fontgen for the built-in fonts) in build/debug-test, which `make test`
#      has built already;
#   3. the Windows build in build/windows (tests/windows is its project);
#   4. a private, headless Wine prefix in build/windows/wineprefix;
#   5. a virtual display whose pty is mapped to COM7 (its byte log and kept state in
#      build/windows), and the Windows tests under CTest, the window's among them;
#   6. the comparison of the Windows vistrel-cli with the Linux one (its own display, on COM8).
# JOBS sets the build parallelism (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)
jobs=${JOBS:-2}

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows

echo "== Qt for Windows"
qt_windows=$(bash scripts/build-qt-windows.sh)

linux_build=$root/build/debug-test
windows_build=$root/build/windows

echo "== Linux build for the comparison"
cmake --preset debug-test >/dev/null
cmake --build --preset debug-test -j "$jobs" --target fontgen vistrel-cli vistrel-vdisplay \
  cli_windows_compare_test

echo "== Windows build"
cmake -S tests/windows -B "$windows_build" -G Ninja \
  --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DVISTREL_HOST_FONTGEN="$linux_build/tools/fontgen/fontgen" \
  -DVISTREL_QT_WINDOWS="$qt_windows" >/dev/null
cmake --build "$windows_build" -j "$jobs"

echo "== Wine prefix"
source scripts/lib/wine.sh
# No window system of the session: the tests get an X server of their own below.
unset DISPLAY WAYLAND_DISPLAY
use_wine_prefix "$windows_build/wineprefix"

# The virtual display advertises its pty in a folder of our own, away from other displays.
export XDG_RUNTIME_DIR=$windows_build/run
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

echo "== Windows tests under Wine (virtual display on COM7)"
# The window's tests read what reached the display from its byte log and kept state; each block
# takes 300 ms to write, so a download runs long enough to be interrupted.
byte_log=$windows_build/display-bytes.log
state_file=$windows_build/display-state.json
rm -f "$state_file"
start_wine_display "$linux_build/tools/vdisplay/vistrel-vdisplay" WINTEST \
  "$windows_build/vdisplay.log" --log "$byte_log" --state "$state_file" --flash-write-ms 300
map_com_port COM7 "$wine_display_pty"

status=0
# Verbose: the programs print only failures and skips (with their reasons) in brief mode. The
# window's tests draw offscreen, but Qt's event loop makes a hidden window, which Wine creates only
# with a display driver: they run with Wine on an X server of their own (Windows needs none).
VISTREL_WINDOWS_TEST_PORT=COM7 VISTREL_WINDOWS_TEST_BYTE_LOG=$(wine_path "$byte_log") \
  VISTREL_WINDOWS_TEST_STATE=$(wine_path "$state_file") \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir "$windows_build" --verbose --timeout 300 || status=1
stop_wine_displays

echo "== The Windows vistrel-cli against the Linux one"
VISTREL_WINDOWS_CLI=$windows_build/cli/vistrel-cli.exe \
  VISTREL_LINUX_CLI=$linux_build/tools/cli/vistrel-cli \
  VISTREL_COMPARE_COM_PORT=COM8 \
  timeout 1200 "$linux_build/tests/windows/cli_windows_compare_test" --gtest_brief=1 || status=1

wineserver -k 2>/dev/null || true
echo "test-windows took $(($(date +%s) - started)) s"
exit $status
