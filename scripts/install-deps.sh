#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Vistrel needs.
# Packages already present are skipped, so a second run only checks and returns.
set -euo pipefail

# Installs those of the named packages that are missing.
install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
}

# The Windows cross build and its test run under Wine (`make test-windows`): only when called as
# `install-deps.sh windows`. The posix-thread variant of the mingw-w64 compiler, so std::thread works.
install_windows_packages() {
  install_missing \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 \
    wine wine64 googletest nlohmann-json3-dev libcli11-dev cmake ninja-build
}

# The Windows packages and their checks (`make package-windows`): only when called as
# `install-deps.sh windows-package`. wixl builds the MSI, msitools adjusts its tables,
# osslsigncode signs (openssl makes the check's throw-away certificate), binutils' strings reads
# the programs' resources.
install_windows_package_tools() {
  install_missing wixl msitools osslsigncode openssl binutils xvfb xauth
}

# The Debian package and its checks (`make package`, `make test-package`): only when called as
# `install-deps.sh package`. dpkg-shlibdeps (dpkg-dev) computes the package's dependencies,
# help2man writes the manual pages, the rest check the package and its desktop files.
if [ "${1:-}" = package ]; then
  install_missing dpkg-dev help2man lintian desktop-file-utils appstream
  exit 0
fi
# The fuzzing build (`FUZZ=ON`, see fuzz/CMakeLists.txt): clang with its libFuzzer runtime.
if [ "${1:-}" = fuzz ]; then
  export DEBIAN_FRONTEND=noninteractive
  for p in clang libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "$p"
  done
  exit 0
fi
# The fresh-machine check (`make test-fresh`, scripts/fresh-machine-test.sh): only when called as
# `install-deps.sh fresh`. mmdebstrap makes the system, Debian's keyring checks what it fetches.
if [ "${1:-}" = fresh ]; then
  install_missing mmdebstrap debian-archive-keyring git
  exit 0
fi
if [ "${1:-}" = windows ]; then
  install_windows_packages
  exit 0
fi
if [ "${1:-}" = windows-package ]; then
  install_windows_package_tools
  exit 0
fi
# Qt for Windows, built from Debian's source package (scripts/build-qt-windows.sh): the host's Qt
# tools (moc, uic, rcc), its catalogues, and what fetching and unpacking the source needs.
if [ "${1:-}" = qt-windows ]; then
  install_missing qt6-base-dev qt6-base-dev-tools qt6-translations-l10n debian-archive-keyring \
    xz-utils patch perl ninja-build cmake
  exit 0
fi

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev time
  libssl-dev libicu-dev nlohmann-json3-dev libcli11-dev libfreetype-dev fonts-dejavu-core
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  xvfb xauth fonts-wqy-microhei
  # The accessibility walk of the window (tests/window/accessibility): AT-SPI, its Python client
  # and a D-Bus session of its own.
  at-spi2-core python3-pyatspi dbus-daemon dbus-bin
  # The window's tests and pictures are drawn with these fonts only (config/fonts.conf.in):
  # Liberation Sans stands for Arial, the window's font, with Arial's metrics.
  fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
