# The window's pictures are drawn with the project's font set (the build folder's fonts.conf,
# made from config/fonts.conf.in), as its tests are, not with whatever fonts the machine holds.
#
#   source scripts/lib/project-fonts.sh
#   use_project_fonts BUILD_DIR      -> exports FONTCONFIG_FILE

use_project_fonts() {
  local file=$1/fonts.conf
  [ -f "$file" ] || { echo "the font set $file is missing; configure the build first" >&2; return 1; }
  export FONTCONFIG_FILE
  FONTCONFIG_FILE=$(realpath "$file")
}
