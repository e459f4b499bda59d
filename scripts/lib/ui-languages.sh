# The interface languages of src/support/UiLanguages.txt, the one list the program is built from,
# for the scripts that run the window in each of them and the packages that ship Qt's catalogue of
# each.
#
#   source scripts/lib/ui-languages.sh
#   ui_language_codes            -> "en zh": the codes, in the list's order
#   ui_language_locale CODE      -> the locale that selects the language ("zh_CN.UTF-8")
#   ui_language_catalogues       -> Qt's catalogues of the languages that have one, one a line

ui_languages_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/src/support/UiLanguages.txt"

ui_languages() { awk '!/^[[:space:]]*#/ && NF >= 4 { print $1, $2, $3 }' "$ui_languages_file"; }

ui_language_codes() { ui_languages | awk '{ printf "%s%s", (NR > 1 ? " " : ""), $1 }'; }

ui_language_locale() {
  local locale
  locale=$(ui_languages | awk -v code="$1" '$1 == code { print $2 }')
  [ -n "$locale" ] || { echo "ui-languages: no interface language $1 in $ui_languages_file" >&2; return 1; }
  echo "$locale"
}

ui_language_catalogues() { ui_languages | awk '$3 != "-" { print $3 }'; }
