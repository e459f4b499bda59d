#pragma once
// Draws glyph cells from outline fonts with FreeType in monochrome: the first font that has a
// character draws it; a character no font has becomes an empty box.

#include <memory>
#include <string>
#include <vector>

#include "FontLayout.h"

namespace vistrel::fontgen {

// One glyph cell's bits: BytesPerGlyph() bytes, rows top to bottom, MSB leftmost.
using GlyphBits = std::string;

class GlyphRenderer {
 public:
  // font_paths: the source fonts in order of preference. Throws std::runtime_error when FreeType
  // cannot start or the first font cannot be loaded (later ones are optional).
  explicit GlyphRenderer(const std::vector<std::string>& font_paths);
  ~GlyphRenderer();
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  GlyphBits Render(const GlyphSource& source, CellSize cell);
  // The empty box that stands for a character no source font has.
  static GlyphBits Box(CellSize cell);
  // How many characters have been drawn as a box so far.
  int missing_count() const { return missing_count_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int missing_count_ = 0;
};

}  // namespace vistrel::fontgen
