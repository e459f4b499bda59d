# Builds and signs the Windows packages (source it; scripts/package-windows.sh uses it):
#
#   sign_windows_file FILE          signs FILE (an .exe, .dll or .msi) in place with osslsigncode
#                                   when VISTREL_SIGN_CERT names a certificate (PEM or DER) and
#                                   VISTREL_SIGN_KEY its private key; does nothing without them.
#                                   VISTREL_SIGN_PASSWORD_FILE: the key's password, if it has one;
#                                   VISTREL_SIGN_TIMESTAMP: a time-stamping server's URL.
#   build_windows_msi STAGE VERSION ICON MSI
#                                   the MSI of the staged program folder STAGE (packaging/windows/
#                                   vistrel.wxs): every file of STAGE into Program Files\Vistrel,
#                                   its vistrel.ini into %ProgramData%\Vistrel.

windows_msi_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

sign_windows_file() {
  local file=$1
  [ -n "${VISTREL_SIGN_CERT:-}" ] || return 0
  if [ -z "${VISTREL_SIGN_KEY:-}" ]; then
    echo "VISTREL_SIGN_CERT is set without VISTREL_SIGN_KEY, the certificate's private key" >&2
    return 1
  fi
  local args=(sign -certs "$VISTREL_SIGN_CERT" -key "$VISTREL_SIGN_KEY" -h sha256
    -n "Vistrel" -i "https://vistrel.org/")
  [ -n "${VISTREL_SIGN_PASSWORD_FILE:-}" ] && args+=(-readpass "$VISTREL_SIGN_PASSWORD_FILE")
  [ -n "${VISTREL_SIGN_TIMESTAMP:-}" ] && args+=(-ts "$VISTREL_SIGN_TIMESTAMP")
  rm -f "$file.signed"
  osslsigncode "${args[@]}" -in "$file" -out "$file.signed" >/dev/null ||
    { echo "osslsigncode could not sign $file" >&2; rm -f "$file.signed"; return 1; }
  mv "$file.signed" "$file"
}

build_windows_msi() {
  local stage=$1 version=$2 icon=$3 msi=$4 work
  work=$(mktemp -d)
  # Every file of the program folder but the settings file, which goes to %ProgramData%.
  (cd "$(dirname "$stage")" && find "$(basename "$stage")" -type f ! -name vistrel.ini | sort) |
    wixl-heat -p "$(basename "$stage")/" --directory-ref INSTALLDIR --component-group ProgramFiles \
      --var var.SourceDir --win64 >"$work/files.wxs"
  rm -f "$msi"
  cp "$icon" "$work/vistrel.ico"
  # wixl takes the files' names relative to the folder it runs in.
  (cd "$work" && wixl -a x64 -D Version="$version" -D SourceDir="$(realpath --relative-to=. "$stage")" \
    -D Icon=vistrel.ico -D Win64=yes -o "$msi" "$windows_msi_root/packaging/windows/vistrel.wxs" \
    files.wxs 2>wixl.log) || { cat "$work/wixl.log" >&2; rm -rf "$work"; return 1; }
  # What wixl cannot say: the settings file is never overwritten once it is there (256, a 64-bit
  # component, + 128, msidbComponentAttributesNeverOverwrite), and an upgrade removes the older
  # product only after the new one is installed, so the settings file's component, which both
  # share, stays with the administrator's edits.
  msibuild "$msi" -q "UPDATE Component SET Attributes = 384 WHERE Component = 'Settings'" \
    -q "UPDATE InstallExecuteSequence SET Sequence = 6650 WHERE Action = 'RemoveExistingProducts'"
  rm -rf "$work"
  sign_windows_file "$msi"
}
