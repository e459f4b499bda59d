# Starts a virtual display under a private runtime folder, so its port is advertised to this run
# only, and stops it (and removes the folder) when the calling script exits.
#
#   source scripts/lib/virtual-display.sh
#   start_virtual_display PROGRAM NAME [RATE [ARG...]]
#       -> sets $runtime; the port is advertised as NAME (RATE: the display's baud rate, default
#          9600; ARGs go to the display, @RUNTIME@ in them standing for $runtime)

vdisplay_pid=""
runtime=""

stop_virtual_display() {
  if [ -n "$vdisplay_pid" ]; then
    kill "$vdisplay_pid" 2>/dev/null || true
    wait "$vdisplay_pid" 2>/dev/null || true
  fi
  [ -n "$runtime" ] && rm -rf "$runtime"
}

start_virtual_display() {
  local program=$1 name=$2 rate=${3:-9600}
  shift $(($# < 3 ? $# : 3))
  runtime=$(mktemp -d /tmp/vistrel-run-XXXXXX)
  export XDG_RUNTIME_DIR=$runtime
  trap stop_virtual_display EXIT
  "$program" --name "$name" --baud "$rate" "${@//@RUNTIME@/$runtime}" >"$runtime/vdisplay.log" 2>&1 &
  vdisplay_pid=$!
  # Wait (at most 5 s) until the display advertises its port.
  for _ in $(seq 50); do
    [ -L "$runtime/vistrel/ports/$name" ] && return 0
    sleep 0.1
  done
  echo "the virtual display did not start:" >&2
  cat "$runtime/vdisplay.log" >&2
  return 1
}
