#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows (mingw-w64) from Debian's own `qt6-base` source package, the same
# version as the host's Qt, whose moc, uic and rcc serve as host tools. Only what the window needs:
# Core, Gui, Widgets, Test, the windows and offscreen platform plugins, the Windows style and the
# JPEG reader (the picture preview); shared libraries.
#
#   bash scripts/build-qt-windows.sh          # prints the install folder on its last line
#
# The result is kept outside the build tree, in $VISTREL_QT_CACHE (default /var/cache/vistrel, or
# ~/.cache/vistrel where that cannot be written), in a folder named after the Qt version and a hash
# of this script, its patches and the toolchain file: a change to any of them builds anew, an
# unchanged one reuses what is there. The source comes through an apt configuration of its own (a
# private deb-src entry and lists folder); the system's apt sources are never touched.
# JOBS sets the build parallelism (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

qt_version=6.4.2
debian_version=6.4.2+dfsg-10
patches=$root/scripts/qt-windows
toolchain=$root/cmake/mingw-w64-x86_64.cmake

# Everything but the install folder goes to standard error, so the build's progress shows while a
# caller takes the folder from standard output.
exec 3>&1 1>&2
say() { echo "build-qt-windows: $*"; }

cache_root=${VISTREL_QT_CACHE:-/var/cache/vistrel}
if ! mkdir -p "$cache_root" 2>/dev/null || [ ! -w "$cache_root" ]; then
  cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/vistrel
  mkdir -p "$cache_root"
fi
recipe_hash=$(cat "$0" "$toolchain" "$patches"/* | sha256sum | cut -c1-12)
prefix=$cache_root/qt6-mingw-$qt_version-$recipe_hash

if [ -f "$prefix/.complete" ]; then
  say "reusing $prefix"
  echo "$prefix" >&3
  exit 0
fi

bash scripts/install-deps.sh
bash scripts/install-deps.sh windows
bash scripts/install-deps.sh qt-windows

started=$(date +%s)
work=$cache_root/.work-$recipe_hash
rm -rf "$work" "$prefix"
mkdir -p "$work"

# The source package, through a private apt configuration: a deb-src entry of Debian's own
# archive and the signing keys the system already trusts.
say "fetching the source of qt6-base $debian_version"
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$work/download"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$apt_dir/sources.list.d/vistrel-qt-source.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
  -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
(cd "$work/download" && apt-get "${apt_options[@]}" -qq source --download-only "qt6-base=$debian_version")
tar -xf "$work"/download/qt6-base_*.orig.tar.xz -C "$work"
source_dir=$work/qtbase-everywhere-src-$qt_version
[ -d "$source_dir" ] || { say "no $source_dir in the source package"; exit 1; }
for patch in "$patches"/*.patch; do
  [ -e "$patch" ] || continue
  say "applying $(basename "$patch")"
  patch -d "$source_dir" -p1 --forward --quiet <"$patch"
done

# What is switched off: everything the window does not use, widgets and dialogs it never shows
# among them (so a CI run that builds Qt stays short), OpenGL and Direct2D in every form (the
# window paints in software and draws its text through GDI: Qt 6.4's DirectWrite font engine
# cannot be built without Direct2D), and tablet input, whose Windows support needs the Wintab header that Debian's
# source package leaves out as non-free.
say "configuring"
build_dir=$work/build
cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF \
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF \
  -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF \
  -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_sql_sqlite=OFF -DFEATURE_androiddeployqt=OFF \
  -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF -DFEATURE_mdiarea=OFF \
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_fontdialog=OFF \
  -DFEATURE_colordialog=OFF -DFEATURE_wizard=OFF -DFEATURE_columnview=OFF \
  -DFEATURE_undoview=OFF -DFEATURE_undostack=OFF -DFEATURE_textbrowser=OFF \
  -DFEATURE_syntaxhighlighter=OFF -DFEATURE_toolbox=OFF -DFEATURE_keysequenceedit=OFF \
  -DFEATURE_splashscreen=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF \
  -DFEATURE_fontcombobox=OFF -DFEATURE_inputdialog=OFF -DFEATURE_errormessage=OFF \
  -DFEATURE_datawidgetmapper=OFF -DFEATURE_textmarkdownreader=OFF \
  -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF -DFEATURE_movie=OFF \
  -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_jpeg=ON \
  -DCMAKE_EXE_LINKER_FLAGS= >"$work/configure.log" ||
  { tail -n 40 "$work/configure.log"; say "configure failed; the whole log: $work/configure.log"; exit 1; }

say "building with ${JOBS:-$(nproc)} jobs"
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}"
cmake --install "$build_dir" >/dev/null
# The catalogues the window loads (Qt's own texts in Chinese) come from Debian's package for the
# host: the same version, and a .qm file is the same on every platform.
mkdir -p "$prefix.partial/translations"
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$prefix.partial/translations/"
# The runtime of the mingw-w64 compiler that the Qt libraries link to.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  found=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
  [ -f "$found" ] || { say "no $dll of the mingw-w64 compiler"; exit 1; }
  cp "$found" "$prefix.partial/bin/"
done
touch "$prefix.partial/.complete"
mv "$prefix.partial" "$prefix"
rm -rf "$work"
say "Qt $qt_version for Windows built in $(($(date +%s) - started)) s: $prefix"
echo "$prefix" >&3
