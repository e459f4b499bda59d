# What the scripts that run Windows programs under Wine share (source it):
#
#   use_wine_prefix DIR          a private, headless Wine prefix in DIR, made when missing
#   map_com_port COMn PTY        the prefix's port COMn leads to the pty
#   wine_path PATH               PATH as Windows programs see it (Wine's drive Z: is /)
#   start_wine_display PROGRAM NAME LOG [ARG...]
#                                starts the virtual display PROGRAM as NAME with the ARGs, its
#                                output in LOG; sets $wine_display_pty and $wine_display_pid
#   stop_wine_displays           stops every display started so (also on exit)

use_wine_prefix() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # No window system while the prefix is made: it is made without one.
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 300 wineboot --init >/dev/null 2>&1 || true
    timeout 60 wineserver -w
  fi
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; return 1; }
}

# The dosdevices link and the Wine ports key. The wineserver reads both when it starts, so it is
# restarted for SERIALCOMM to list the port.
map_com_port() {
  local port=$1 pty=$2
  ln -sfn "$pty" "$WINEPREFIX/dosdevices/${port,,}"
  timeout 60 wine reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$pty" /f >/dev/null
  wineserver -k || true
  timeout 60 wineserver -w
}

wine_path() { printf 'Z:%s' "${1//\//\\}"; }

wine_display_pids=()
wine_display_pty=""
wine_display_pid=""

stop_wine_displays() {
  local pid
  for pid in "${wine_display_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  wine_display_pids=()
}

start_wine_display() {
  local program=$1 name=$2 log=$3
  shift 3
  "$program" --name "$name" "$@" >"$log" 2>&1 &
  wine_display_pid=$!
  wine_display_pids+=("$wine_display_pid")
  trap stop_wine_displays EXIT
  wine_display_pty=""
  # Its first line, "NAME PTY (LINK, RATE baud)", tells the pty (at most 5 s).
  for _ in $(seq 1 50); do
    wine_display_pty=$(head -n 1 "$log" 2>/dev/null | awk -v name="$name" '$1 == name { print $2 }')
    [ -n "$wine_display_pty" ] && return 0
    sleep 0.1
  done
  echo "the virtual display did not start:" >&2
  cat "$log" >&2
  return 1
}
