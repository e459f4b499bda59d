#pragma once
// Pictures of the fonts a display has received, so a person can check them: the glyph cells of a
// built-in font (one bit per pixel, rows top to bottom, most significant bit leftmost) laid out
// in a grid and written as a portable bitmap (PBM).

#include <optional>
#include <string>

#include "support/types.h"

namespace vistrel::vdisplay {

struct FontGeometry {
  int cell_width;
  int cell_height;
  int glyphs;
  int columns;  // glyphs per row of the picture
};

// The geometry of a font by its size: 256 or 12 glyphs of 40 x 80 or 24 x 48 pixels.
std::optional<FontGeometry> FontGeometryForSize(size_t bytes);

// The picture of a font as a binary PBM (P4) text; empty when the size is not a font's.
ByteString FontImagePbm(const ByteString& font);

}  // namespace vistrel::vdisplay
