#!/usr/bin/env bash
# The accessibility walk (walk.py) of the window in each interface language: the window on a real
# X server (Xvfb) with Qt's AT-SPI bridge on, in a D-Bus session of its own, against a virtual
# display so that a port is listed.
#
#   run-walk.sh WINDOW VDISPLAY
set -euo pipefail

window=$1
vdisplay=$2
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${VISTREL_WALK_INSIDE:-}" ]; then
  # A session bus of the walk's own (and below, an X server); the accessibility bus starts on
  # demand. That bus puts its socket in the runtime folder (in ~/.cache without one), where a walk
  # run at the same time by another build would take it over: each walk has a folder of its own.
  export VISTREL_WALK_INSIDE=1
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/vistrel-walk-XXXXXX)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  dbus-run-session -- bash "$0" "$@"
  exit $?
fi

source "$here/../../../scripts/lib/virtual-display.sh"
source "$here/../../../scripts/lib/ui-languages.sh"
source "$here/../../../scripts/lib/x-server.sh"
start_x_server
start_virtual_display "$vdisplay" "A11Y_$$"
trap 'stop_virtual_display; stop_x_server' EXIT

export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export VISTREL_SERVICE_CODE=7654321
# Qt joins the accessibility bus only if it is there when the window starts: start it now.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null
# Ended by a signal, the window has no leaks to report, and a report would say nothing here.
export ASAN_OPTIONS=detect_leaks=0
status=0
for lang in $(ui_language_codes); do
  locale=$(ui_language_locale "$lang")
  echo "$locale:"
  env -u LC_ALL LC_MESSAGES=$locale "$window" --port "A11Y_$$" >"$runtime/window.log" 2>&1 &
  pid=$!
  walked=0
  /usr/bin/python3 "$here/walk.py" "$pid" "$VISTREL_SERVICE_CODE" || walked=1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ $walked -ne 0 ]; then
    status=1
    echo "the window's output:" >&2
    cat "$runtime/window.log" >&2
  fi
done
exit $status
