#!/usr/bin/env bash
# `make test-windows`: cross-builds the core library, the command-line tool and the Windows tests
# with mingw-w64, and runs them under Wine:
#   1. what the comparison needs of the Linux test build (vistrel-cli, the virtual display, the
#      comparison test, fontgen for the built-in fonts) in build/debug-test, which `make test`
#      has built already;
#   2. the Windows build in build/windows (tests/windows is its project);
#   3. a private, headless Wine prefix in build/windows/wineprefix;
#   4. a virtual display whose pty is mapped to COM7, and the Windows tests under CTest;
#   5. the comparison of the Windows vistrel-cli with the Linux one (its own display, on COM8).
# JOBS sets the build parallelism (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
started=$(date +%s)
jobs=${JOBS:-2}

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows

linux_build=$root/build/debug-test
windows_build=$root/build/windows

echo "== Linux build for the comparison"
cmake --preset debug-test >/dev/null
cmake --build --preset debug-test -j "$jobs" --target fontgen vistrel-cli vistrel-vdisplay \
  cli_windows_compare_test

echo "== Windows build"
cmake -S tests/windows -B "$windows_build" -G Ninja \
  --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DVISTREL_HOST_FONTGEN="$linux_build/tools/fontgen/fontgen" >/dev/null
cmake --build "$windows_build" -j "$jobs"

echo "== Wine prefix"
export WINEPREFIX=$windows_build/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# No window system: Wine's console programs need none, and the prefix is made without one.
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 300 wineboot --init >/dev/null 2>&1 || true
  timeout 60 wineserver -w
fi
[ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }

# Maps a COM port of the prefix to a pty: the dosdevices link and the Wine ports key. The
# wineserver reads both when it starts, so it is restarted for SERIALCOMM to list the port.
map_com_port() {
  local port=$1 pty=$2
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/${port,,}"
  timeout 60 wine reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$pty" /f >/dev/null
  wineserver -k || true
  timeout 60 wineserver -w
}

# The virtual display advertises its pty in a folder of our own, away from other displays.
export XDG_RUNTIME_DIR=$windows_build/run
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

display_log=$windows_build/vdisplay.log
display_pid=""
stop_display() {
  if [ -n "$display_pid" ]; then
    kill "$display_pid" 2>/dev/null || true
    wait "$display_pid" 2>/dev/null || true
    display_pid=""
  fi
}
trap stop_display EXIT

echo "== Windows tests under Wine (virtual display on COM7)"
"$linux_build/tools/vdisplay/vistrel-vdisplay" --name WINTEST >"$display_log" 2>&1 &
display_pid=$!
pty=""
for _ in $(seq 1 50); do
  pty=$(head -n 1 "$display_log" 2>/dev/null | awk '$1 == "WINTEST" { print $2 }')
  [ -n "$pty" ] && break
  sleep 0.1
done
[ -n "$pty" ] || { echo "the virtual display did not start:" >&2; cat "$display_log" >&2; exit 1; }
map_com_port COM7 "$pty"

status=0
# Verbose: the programs print only failures and skips (with their reasons) in brief mode.
VISTREL_WINDOWS_TEST_PORT=COM7 ctest --test-dir "$windows_build" --verbose --timeout 300 || status=1
stop_display

echo "== The Windows vistrel-cli against the Linux one"
VISTREL_WINDOWS_CLI=$windows_build/cli/vistrel-cli.exe \
  VISTREL_LINUX_CLI=$linux_build/tools/cli/vistrel-cli \
  VISTREL_COMPARE_COM_PORT=COM8 \
  timeout 1200 "$linux_build/tests/windows/cli_windows_compare_test" --gtest_brief=1 || status=1

wineserver -k 2>/dev/null || true
echo "test-windows took $(($(date +%s) - started)) s"
exit $status
