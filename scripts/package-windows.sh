#!/usr/bin/env bash
# `make package-windows`: the Windows packages of Vistrel, in build/windows-package/:
#   vistrel_<version>_windows-x64.zip  the portable form: vistrel.exe (the window) with the Qt
#       libraries, plugins and catalogues (one for each interface language but English) it
#       loads beside it, vistrel-cli.exe, the vistrel.ini both read beside themselves,
#       README-windows.txt and the licences;
#   vistrel_<version>_windows-x64.msi  the installer of the same programs (packaging/windows/
#       vistrel.wxs, built with wixl): Program Files\Vistrel, a Start-menu entry, the settings
#       file in %ProgramData%\Vistrel.
# Optimised mingw-w64 builds; Qt from scripts/build-qt-windows.sh, its DLLs stripped of their
# debugging sections here. The built-in fonts are drawn by fontgen of the release build
# (build/release). With VISTREL_SIGN_CERT and VISTREL_SIGN_KEY (a code-signing certificate and its
# key, see scripts/lib/windows-msi.sh) both programs and the MSI are signed with osslsigncode.
#
# Then the packages are checked as users and IT departments meet them, in one clean Wine prefix:
#   the MSI (scripts/lib/windows-installer-check.sh): silent install, the installed programs
#     find a virtual display and read the installed settings, a silent upgrade to a rebuilt MSI
#     of a higher version keeps an edited settings file, a silent uninstall leaves nothing;
#   the zip, unpacked: the command-line tool tells its version, and the window (Qt's windows
#     platform on Xvfb) starts, finds a virtual display on COM5 and saves a picture of every page
#     in each interface language (build/windows-package/pictures/);
#   signing, with a throw-away certificate made here: the signed program and MSI verify and the
#     signed program runs.
# JOBS sets the build parallelism (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
started=$(date +%s)

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows
bash scripts/install-deps.sh windows-package
qt_windows=$(bash scripts/build-qt-windows.sh)
source scripts/lib/windows-msi.sh
source scripts/lib/ui-languages.sh

echo "== fontgen and the virtual display for the build machine"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target fontgen vistrel-vdisplay
vdisplay=$root/build/release/tools/vdisplay/vistrel-vdisplay

out=$root/build/windows-package
echo "== Windows build"
cmake -S tests/windows -B "$out" -G Ninja --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVISTREL_PACKAGE=ON -DVISTREL_QT_WINDOWS="$qt_windows" \
  -DVISTREL_HOST_FONTGEN="$root/build/release/tools/fontgen/fontgen" >/dev/null
cmake --build "$out" -j "$jobs" --target vistrel-cli vistrel

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
name=vistrel_${version}_windows-x64
zip=$out/$name.zip
msi=$out/$name.msi
icon=$out/windows-resources/vistrel.ico

echo "== The program folder"
rm -rf "$out/stage"
stage=$out/stage/$name
cmake --install "$out" --prefix "$stage" --strip >/dev/null
# Qt's libraries come with their debugging sections; the programs need none of them.
find "$stage" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
# Qt's catalogue of each interface language that has one (src/support/UiLanguages.txt).
catalogues=$(ui_language_catalogues | sed 's|^\(.*\)$|translations/\1.qm|')
for file in vistrel.exe vistrel-cli.exe vistrel.ini README-windows.txt COPYRIGHT.txt Qt6Core.dll \
  Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
  imageformats/qjpeg.dll $catalogues QT-NOTICE.txt LICENSE-LGPL-3.0.txt; do
  [ -f "$stage/$file" ] || { echo "package-windows: $file is not beside the program" >&2; exit 1; }
done
# The operators' README opens in Notepad: CR LF throughout.
if [ "$(grep -c $'\r$' "$stage/README-windows.txt")" != "$(wc -l <"$stage/README-windows.txt")" ]; then
  echo "package-windows: README-windows.txt has a line without CR LF" >&2
  exit 1
fi
# What Explorer shows of the programs: the version record's texts and the manifest.
for program in vistrel vistrel-cli; do
  for text in "$program.exe" "The Vistrel developers" PerMonitorV2; do
    strings -a -el "$stage/$program.exe" | grep -qF "$text" ||
      strings -a "$stage/$program.exe" | grep -qF "$text" ||
      { echo "package-windows: $program.exe carries no \"$text\"" >&2; exit 1; }
  done
done
sign_windows_file "$stage/vistrel.exe"
sign_windows_file "$stage/vistrel-cli.exe"

echo "== $name.zip and $name.msi"
rm -f "$zip"
(cd "$out/stage" && cmake -E tar cf "$zip" --format=zip "$name")
build_windows_msi "$stage" "$version" "$icon" "$msi"
# The upgrade check's MSI: the same programs as a higher version.
newer_version=${version%.*}.$((${version##*.} + 1))
newer_msi=$out/check/vistrel_${newer_version}_windows-x64.msi
rm -rf "$out/check"
mkdir -p "$out/check"
build_windows_msi "$stage" "$newer_version" "$icon" "$newer_msi"
echo "package-windows: built in $(($(date +%s) - started)) s"
for package in "$zip" "$msi"; do
  echo "   $(basename "$package"): $(du -k "$package" | cut -f1) KiB"
done
echo "   the program folder: $(du -sk "$stage" | cut -f1) KiB"

# One clean prefix for every check: nothing of an earlier run, no Qt but the packages'.
source scripts/lib/wine.sh
rm -rf "$out/wineprefix"
use_wine_prefix "$out/wineprefix"

checked=$(date +%s)
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash scripts/lib/windows-installer-check.sh \
  "$msi" "$newer_msi" "$newer_version" "$stage" "$vdisplay" "$out/pictures-installed"
echo "package-windows: the MSI check took $(($(date +%s) - checked)) s"

echo "== The zip, unpacked"
unpacked=$out/check/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
top=$unpacked/$name
diff -r "$stage" "$top" >/dev/null || { echo "package-windows: the zip is not the program folder" >&2; exit 1; }
said=$(env -u DISPLAY timeout 120 wine "$top/vistrel-cli.exe" --version | tr -d '\r')
wineserver -k 2>/dev/null || true
[ "$said" = "vistrel-cli $version" ] ||
  { echo "package-windows: the zipped program says \"$said\", not vistrel-cli $version" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash scripts/lib/windows-window-pictures.sh \
  "$top/vistrel.exe" "$out/pictures" "$out/wineprefix" "$vdisplay"

echo "== Signing, with a throw-away certificate"
signing=$out/check/signing
mkdir -p "$signing"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vistrel package check" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$signing/key.pem" -out "$signing/cert.pem" \
  2>/dev/null
cp "$top/vistrel-cli.exe" "$msi" "$signing/"
for file in "$signing/vistrel-cli.exe" "$signing/$name.msi"; do
  VISTREL_SIGN_CERT=$signing/cert.pem VISTREL_SIGN_KEY=$signing/key.pem sign_windows_file "$file"
  osslsigncode verify -CAfile "$signing/cert.pem" -in "$file" 2>&1 |
    grep -q "^Signature verification: ok" ||
    { echo "package-windows: the signature of $(basename "$file") does not verify" >&2; exit 1; }
done
said=$(env -u DISPLAY timeout 120 wine "$signing/vistrel-cli.exe" --version | tr -d '\r')
wineserver -k 2>/dev/null || true
[ "$said" = "vistrel-cli $version" ] ||
  { echo "package-windows: the signed program says \"$said\"" >&2; exit 1; }

rm -rf "$out/check"
echo "package-windows: $zip, $msi ($said; installed, upgraded and removed; the window took its" \
  "pictures; signing verified) in $(($(date +%s) - started)) s"
