#!/usr/bin/env bash
# `make test-package`: checks the Debian package that `make package` built, then installs it on
# this machine, runs the installed programs and removes the package again:
#   1. lintian reports no error; the desktop entry and the AppStream metainfo are valid;
#   2. `apt-get install` of the package (as root); the settings file is a configuration file,
#      0640 root:dialout;
#   3. /usr/bin/vistrel-cli --version and --help; the installed command-line tool proves the
#      installed virtual display with the keys of /etc/vistrel/vistrel.ini, and warns of nothing;
#   4. the installed window starts offscreen and takes a picture of each page;
#   5. the package is purged, and so is every package its installation brought in: the machine's
#      package list is the same as before.
#
#   bash scripts/test-package.sh BUILD_DIR   (make test-package: BUILD_DIR is build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
build_dir=${1:-build/release}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
deb=$PWD/$build_dir/vistrel_${version}_$(dpkg --print-architecture).deb
[ -n "$version" ] && [ -f "$deb" ] || { echo "test-package: no package in $build_dir (make package)" >&2; exit 1; }
if [ "$(id -u)" -ne 0 ]; then
  echo "test-package: installs the package, so it runs as root" >&2
  exit 1
fi
# Every package dpkg has on this machine (installed, or its configuration files left), by name and
# state; a package dpkg knows only by name is not on the machine.
known_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk 'substr($1, 2, 1) != "n"' | sort -k2
}
package_on_machine() { known_packages | awk -v p="$1" '$2 == p || $2 ~ "^" p ":" { found = 1 } END { exit !found }'; }
if package_on_machine vistrel; then
  echo "test-package: a vistrel package is already on this machine; purge it first" >&2
  exit 1
fi

work=$(mktemp -d /tmp/vistrel-package-XXXXXX)
trap 'rm -rf "$work"' EXIT  # until the package is installed; then cleanup below
export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }

echo "== lintian"
lintian --fail-on error --display-level '>=warning' "$deb"

echo "== desktop entry and metainfo"
dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work"/tree/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/tree/usr/share/metainfo/*.metainfo.xml
appstreamcli validate-tree --no-net "$work/tree"

before=$work/packages-before
known_packages >"$before"
brought=()
cleanup() {
  local status=$?
  set +e
  if declare -F stop_virtual_display >/dev/null; then stop_virtual_display; fi
  if package_on_machine vistrel; then
    echo "== apt-get purge vistrel ${brought[*]}"
    apt_get purge vistrel "${brought[@]}" >/dev/null
  fi
  if ! diff -u "$before" <(known_packages) >"$work/packages-diff"; then
    echo "test-package: the machine's packages differ from before:" >&2
    cat "$work/packages-diff" >&2
    status=1
  fi
  for path in /usr/bin/vistrel /usr/bin/vistrel-cli /usr/bin/vistrel-vdisplay /etc/vistrel; do
    if [ -e "$path" ]; then echo "test-package: $path is left behind" >&2; status=1; fi
  done
  rm -rf "$work"
  echo "test-package took $(($(date +%s) - started)) s"
  exit $status
}
trap cleanup EXIT

echo "== apt-get install $deb"
apt_get install "$deb"
mapfile -t brought < <(diff "$before" <(known_packages) | awk '$1 == ">" { print $3 }' |
                        grep -v '^vistrel\(:\|$\)' || true)
[ ${#brought[@]} -eq 0 ] || echo "the package brought in: ${brought[*]}"

fail() { echo "test-package: $*" >&2; exit 1; }
echo "== the installed files"
[ "$(stat -c '%a %U %G' /etc/vistrel/vistrel.ini)" = "640 root dialout" ] ||
  fail "/etc/vistrel/vistrel.ini is $(stat -c '%a %U %G' /etc/vistrel/vistrel.ini), not 640 root dialout"
dpkg-query -W -f='${Conffiles}\n' vistrel | grep -q '^ /etc/vistrel/vistrel.ini ' ||
  fail "/etc/vistrel/vistrel.ini is not a configuration file of the package"
for page in vistrel vistrel-cli vistrel-vdisplay; do
  man -w "$page" >/dev/null || fail "no manual page for $page"
done

# The installed programs alone: no user settings, no settings in the environment.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
unset VISTREL_KEY_A VISTREL_KEY_B VISTREL_IV VISTREL_SERVICE_CODE

echo "== /usr/bin/vistrel-cli --version, --help"
[ "$(/usr/bin/vistrel-cli --version)" = "vistrel-cli $version" ] ||
  fail "vistrel-cli --version says \"$(/usr/bin/vistrel-cli --version)\", not vistrel-cli $version"
/usr/bin/vistrel-cli --help >"$work/help"
grep -q '^usage: vistrel-cli ' "$work/help" || fail "vistrel-cli --help shows no usage"

echo "== the installed tool against the installed virtual display"
source scripts/lib/virtual-display.sh
name="PACKAGE_$$"
started_display=0
start_virtual_display /usr/bin/vistrel-vdisplay "$name" || started_display=$?
trap cleanup EXIT  # start_virtual_display set its own; cleanup stops the display too
[ "$started_display" -eq 0 ] || fail "the installed virtual display did not start"
for command in handshake model; do
  /usr/bin/vistrel-cli --port "$name" "$command" >"$work/out" 2>"$work/err" ||
    fail "vistrel-cli $command failed: $(cat "$work/out" "$work/err")"
  [ ! -s "$work/err" ] || fail "vistrel-cli $command printed: $(cat "$work/err")"
  echo "vistrel-cli $command: exit 0 $(head -1 "$work/out")"
done

echo "== the installed window, offscreen"
QT_QPA_PLATFORM=offscreen timeout 120 /usr/bin/vistrel --port "$name" --screenshots "$work/shots"
shots=("$work"/shots/*.png)
[ -f "${shots[0]}" ] || fail "the window saved no pictures"
for shot in "${shots[@]}"; do
  [ "$(head -c 4 "$shot" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "$shot is not a PNG picture"
done
echo "${#shots[@]} pictures: $(cd "$work/shots" && ls | tr '\n' ' ')"
stop_virtual_display
vdisplay_pid=""
