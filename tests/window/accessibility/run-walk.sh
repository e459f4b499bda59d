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
  # A session bus and an X server of the walk's own; the accessibility bus starts on demand.
  export VISTREL_WALK_INSIDE=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

source "$here/../../../scripts/lib/virtual-display.sh"
source "$here/../../../scripts/lib/ui-languages.sh"
start_virtual_display "$vdisplay" "A11Y_$$"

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
  /usr/bin/python3 "$here/walk.py" "$pid" "$VISTREL_SERVICE_CODE" || status=1
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
exit $status
