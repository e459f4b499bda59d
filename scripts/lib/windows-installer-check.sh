#!/usr/bin/env bash
# Checks the Windows installer as an IT department deploys it, in the Wine prefix WINEPREFIX (a
# clean one): a silent install into Program Files with its Start-menu entry and the settings file
# in %ProgramData%; the installed programs run from there, the command-line tool proves a virtual
# display with the keys of that settings file, and the window starts and lists the display's port;
# a silent upgrade to a rebuilt MSI with a higher version keeps the settings file an administrator
# edited and leaves one product installed; a silent uninstall leaves no file, entry or key of ours.
#
#   bash scripts/lib/windows-installer-check.sh MSI NEWER_MSI NEWER_VERSION STAGE VDISPLAY PICTURES
#
# STAGE: the program folder the MSIs were made of; VDISPLAY: the Linux virtual display; PICTURES:
# where the installed window's pictures go. Run under xvfb-run by scripts/package-windows.sh.
set -euo pipefail
msi=$1 newer_msi=$2 newer_version=$3 stage=$4 vdisplay=$5 pictures=$6
[ -n "${WINEPREFIX:-}" ] || { echo "windows-installer-check: no WINEPREFIX" >&2; exit 1; }
source "$(dirname "$0")/wine.sh"

fail() {
  echo "package-windows: MSI: $*" >&2
  exit 1
}

drive_c=$WINEPREFIX/drive_c
program_dir="$drive_c/Program Files/Vistrel"
settings_dir="$drive_c/ProgramData/Vistrel"
# A per-machine install puts the entry into the common Start menu; Wine's installer puts it into
# the user's whatever the install's scope, so either is taken.
shortcuts=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vistrel.lnk"
  "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Vistrel.lnk")

# The registry as the wineserver last saved it (it saves when it ends).
saved_registry() {
  wineserver -w
  cat "$WINEPREFIX/system.reg"
}
# The versions of Vistrel the system lists under Uninstall (Apps and features), one a line.
installed_versions() {
  saved_registry | awk '
    /^\[/ { if (name == "Vistrel") print version; name = ""; version = ""
             uninstall = ($0 ~ /\\\\Uninstall\\\\/); next }
    uninstall && /^"DisplayName"=/ { name = substr($0, 16, length($0) - 16) }
    uninstall && /^"DisplayVersion"=/ { version = substr($0, 19, length($0) - 19) }
    END { if (name == "Vistrel") print version }'
}

msiexec_quietly() {
  local what=$1 package=$2
  env -u DISPLAY timeout 300 wine msiexec "$what" "$(wine_path "$package")" /qn ||
    fail "msiexec $what $(basename "$package") failed"
  wineserver -w
}

XDG_RUNTIME_DIR=$(mktemp -d /tmp/vistrel-msi-run-XXXXXX)
export XDG_RUNTIME_DIR
cleanup() {
  stop_wine_displays
  wineserver -k 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

echo "== MSI: install"
msiexec_quietly /i "$msi"
while IFS= read -r file; do
  [ -f "$program_dir/$file" ] || fail "$file is not in Program Files\\Vistrel"
done < <(cd "$stage" && find . -type f ! -name vistrel.ini | sed 's|^\./||')
[ ! -e "$program_dir/vistrel.ini" ] || fail "vistrel.ini was installed beside the programs"
cmp -s "$settings_dir/vistrel.ini" "$stage/vistrel.ini" ||
  fail "%ProgramData%\\Vistrel\\vistrel.ini is not the shipped settings file"
[ -f "${shortcuts[0]}" ] || [ -f "${shortcuts[1]}" ] || fail "no Start-menu entry Vistrel.lnk"
[ "$(installed_versions)" = "$(basename "$msi" | cut -d_ -f2)" ] ||
  fail "the system does not list Vistrel as installed: $(installed_versions)"

echo "== MSI: the installed programs"
start_wine_display "$vdisplay" WINMSI "$XDG_RUNTIME_DIR/vdisplay.log"
map_com_port COM6 "$wine_display_pty"
# No vistrel.ini beside the installed programs: the handshake keys come from %ProgramData%.
said=$(env -u DISPLAY timeout 120 wine "$program_dir/vistrel-cli.exe" --port COM6 handshake 2>&1 |
  tr -d '\r') || fail "the installed vistrel-cli's handshake failed: $said"
stop_wine_displays
wineserver -k 2>/dev/null || true
VISTREL_PICTURE_LANGUAGES=en bash "$(dirname "$0")/windows-window-pictures.sh" \
  "$program_dir/vistrel.exe" "$pictures" "$WINEPREFIX" "$vdisplay" ||
  fail "the installed window did not start and find the display"

echo "== MSI: upgrade to $newer_version"
printf '; edited by the administrator\r\nfast_transfer=1\r\n' >>"$settings_dir/vistrel.ini"
edited=$(mktemp)
cp "$settings_dir/vistrel.ini" "$edited"
msiexec_quietly /i "$newer_msi"
cmp -s "$settings_dir/vistrel.ini" "$edited" || fail "the upgrade did not keep the edited settings file"
rm -f "$edited"
[ -f "$program_dir/vistrel.exe" ] || fail "the upgrade left no vistrel.exe"
[ "$(installed_versions)" = "$newer_version" ] ||
  fail "the system lists Vistrel as $(installed_versions | tr '\n' ' '), not $newer_version alone"

echo "== MSI: uninstall"
msiexec_quietly /x "$newer_msi"
left=$(find "$program_dir" "$settings_dir" "${shortcuts[@]}" 2>/dev/null || true)
[ -z "$left" ] || fail "the uninstall left: $left"
[ -z "$(installed_versions)" ] || fail "the system still lists Vistrel as installed"
! saved_registry | grep -q '^\[Software\\\\Vistrel\]' || fail "the uninstall left HKLM\\Software\\Vistrel"
echo "== MSI: install, upgrade and uninstall passed"
