#!/usr/bin/env bash
# Runs the Windows window under Wine on the X server of $DISPLAY (Qt's windows platform plugin),
# with a virtual display on COM5 as its port, and has it save a picture of every page into
# OUT/en, OUT/zh, ...: Wine started in the locale of each interface language
# (src/support/UiLanguages.txt). Fails when a picture is missing or the window did not list the
# display's port.
#
#   bash scripts/lib/windows-window-pictures.sh EXE OUT WINEPREFIX VDISPLAY [WINEPATH]
#
# EXE: vistrel.exe (with Qt beside it, or Qt's bin folder as WINEPATH); VDISPLAY: the Linux
# virtual display program. VISTREL_PICTURE_LANGUAGES: the languages to run (codes of the list),
# every language of the list unless set.
# Called by scripts/screenshots-windows.sh and scripts/package-windows.sh under xvfb-run.
set -euo pipefail
exe=$1 out=$2 prefix=$3 vdisplay=$4
[ -n "${5:-}" ] && export WINEPATH=$5
[ -n "${DISPLAY:-}" ] || { echo "windows-window-pictures: no X server (run under xvfb-run)" >&2; exit 1; }
source "$(dirname "$0")/wine.sh"
source "$(dirname "$0")/ui-languages.sh"

use_wine_prefix "$prefix"
XDG_RUNTIME_DIR=$(mktemp -d /tmp/vistrel-wine-run-XXXXXX)
export XDG_RUNTIME_DIR
cleanup() {
  stop_wine_displays
  wineserver -k 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
start_wine_display "$vdisplay" WINSHOTS "$XDG_RUNTIME_DIR/vdisplay.log"
trap cleanup EXIT
map_com_port COM5 "$wine_display_pty"

pictures=(tsBasicSet tsDisplayTest tsCodepageSet tsDownloadFile cbb_SerialPort
  pnl_LineTrace msg_ExitDuringDownload OpenDialog2)
status=0
for lang in ${VISTREL_PICTURE_LANGUAGES:-$(ui_language_codes)}; do
  locale=$(ui_language_locale "$lang")
  rm -rf "${out:?}/$lang"
  mkdir -p "$out/$lang"
  LC_ALL=$locale timeout 300 wine "$exe" --port COM5 --screenshots "$(wine_path "$out/$lang")" \
    >"$out/$lang.log" 2>&1 || { echo "$lang: the window failed:" >&2; cat "$out/$lang.log" >&2; status=1; }
  if grep -q "is not listed" "$out/$lang.log"; then
    echo "$lang: the window did not list COM5:" >&2
    cat "$out/$lang.log" >&2
    status=1
  fi
  for picture in "${pictures[@]}"; do
    [ -s "$out/$lang/$picture.png" ] || { echo "$lang: no picture $picture.png" >&2; status=1; }
  done
  echo "$out/$lang: $(ls "$out/$lang" | tr '\n' ' ')"
done
exit $status
