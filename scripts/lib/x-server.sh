# Starts an X server of this run's own (Xvfb) on a display number the server picks for itself, so
# runs at the same time never meet on one display (xvfb-run -a can hand two of them the same
# number, and the first to end takes the other's server with it).
#
#   source scripts/lib/x-server.sh
#   start_x_server [SCREEN]   -> exports DISPLAY (SCREEN: WIDTHxHEIGHTxDEPTH, default 1280x1024x24)
#   stop_x_server

x_server_pid=""

stop_x_server() {
  if [ -n "$x_server_pid" ]; then
    kill "$x_server_pid" 2>/dev/null || true
    wait "$x_server_pid" 2>/dev/null || true
    x_server_pid=""
  fi
}

start_x_server() {
  local screen=${1:-1280x1024x24} number_file
  number_file=$(mktemp)
  # The server writes its display number to descriptor 3 once it takes connections. Without
  # -noreset it starts over each time its last client goes, and refuses the next one meanwhile.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$screen" 3>"$number_file" >/dev/null 2>&1 &
  x_server_pid=$!
  # Wait (at most 30 s) for the number's line.
  for _ in $(seq 300); do
    if [ "$(wc -l <"$number_file")" -ge 1 ]; then
      DISPLAY=:$(head -n 1 "$number_file")
      export DISPLAY
      rm -f "$number_file"
      return 0
    fi
    kill -0 "$x_server_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  stop_x_server
  echo "the X server (Xvfb) did not start" >&2
  return 1
}
