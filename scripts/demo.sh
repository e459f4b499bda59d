#!/usr/bin/env bash
# The demo: starts a virtual display under a private name, runs a short service session with the
# command-line tool and shows what the display now keeps (its status view, also saved as
# build/screenshots/virtual-display.txt), then starts the window with that port selected; a few
# seconds in, a second virtual display starts, and the window's port list picks it
# up without a restart. Without a display server the window runs under Xvfb, saves a picture of
# every page into build/screenshots/ and exits. The virtual displays are stopped at the end in
# every case.
#
#   bash scripts/demo.sh BUILD_DIR        (make demo: BUILD_DIR is build/release)
set -euo pipefail

build_dir=${1:-build/release}
vdisplay="$build_dir/tools/vdisplay/vistrel-vdisplay"
window="$build_dir/src/window/vistrel"
cli="$build_dir/tools/cli/vistrel-cli"
shots_dir=build/screenshots
for program in "$vdisplay" "$window" "$cli"; do
  [ -x "$program" ] || { echo "demo: $program is missing; build first (make release)" >&2; exit 1; }
done

source "$(dirname "$0")/lib/virtual-display.sh"
source "$(dirname "$0")/lib/project-fonts.sh"
name="DEMO_$$"
# The display is set to 38400 baud, which the technician does not know: detection finds it.
start_virtual_display "$vdisplay" "$name" 38400 --state @RUNTIME@/state.json || exit 1
echo "Virtual display: $(head -n 1 "$runtime/vdisplay.log")"

echo "\$ vistrel-cli --port $name detect"
found=$("$cli" --port "$name" detect) || { echo "demo: no display found" >&2; exit 1; }
echo "$found"
rate=$(echo "$found" | awk '{ print $2 }')

# A short service session with the command-line tool, the same operations the window's buttons
# run: find the display, set its welcome message and brightness, show a text, write a picture into
# its flash, and restart it, when it shows its welcome message (line 2 scrolling).
demo_step() {
  echo "\$ vistrel-cli --port $name --baud $rate $*"
  if "$cli" --port "$name" --baud "$rate" "$@"; then echo "  -> OK"; else echo "  -> failed"; fi
}
picture="$runtime/picture.jpg"
head -c 3000 /dev/urandom >"$picture"
demo_step model
demo_step set-welcome "WELCOME TO VISTREL" "HAVE A NICE DAY - THANK YOU FOR VISITING"
demo_step brightness 3
demo_step text --at 1 1 "HELLO FROM VISTREL"
demo_step download Picture_1 "$picture"
demo_step restart
sleep 0.5
# The display's last view: from the second-last frame line (the top of its two rows) to the end.
mkdir -p "$shots_dir"
{
  echo "The virtual display now shows, with what it keeps:"
  awk '/^\+-+\+$/ { frame[++n] = NR } { line[NR] = $0 }
       END { for (i = frame[n - 1]; i <= NR; i++) print line[i] }' "$runtime/vdisplay.log"
  echo "\$ vistrel-vdisplay --print-state state.json   (what a restart of the display keeps)"
  "$vdisplay" --print-state "$runtime/state.json"
} | tee "$shots_dir/virtual-display.txt"

# The second display, started while the window runs (stopped with the first one's folder). Under
# Xvfb the pictures are taken within a few seconds, so it starts sooner there: the port list's
# picture, taken near the end, shows it.
second_delay=4
[ -z "${DISPLAY:-}" ] && second_delay=2
second_pid=""
stop_second_display() {
  [ -n "$second_pid" ] && kill "$second_pid" 2>/dev/null || true
  stop_virtual_display
}
trap stop_second_display EXIT
( sleep "$second_delay"; exec "$vdisplay" --name "${name}_2" >"$runtime/vdisplay2.log" 2>&1 ) &
second_pid=$!
echo "A second virtual display, ${name}_2, starts in $second_delay s: watch the port list."

if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "demo: xvfb-run is missing (make deps)" >&2; exit 1; }
  # The pictures are drawn with the project's font set, as the window's tests are.
  use_project_fonts "$build_dir" || exit 1
  timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$window" --port "$name" --baud "$rate" --screenshots "$shots_dir"
  echo "No display server: the window ran under Xvfb; pictures of its pages are in $shots_dir/"
else
  "$window" --port "$name" --baud "$rate"
fi
