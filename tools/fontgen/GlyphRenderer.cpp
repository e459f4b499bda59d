/*
 * Turns one glyph slot into a packed one-bit cell with FreeType's monochrome renderer. The
 * constructor opens the source fonts and takes the line metrics from the first. Render chooses
 * between an empty cell, a box and a drawn character; for the last, Draw tries the faces in order
 * until one yields a bitmap, which Blit copies through SetPixel. Loading a glyph replaces the
 * previous one in its face's slot, so the bitmap has to be copied out before that face loads
 * another.
 */
#include "GlyphRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vistrel::fontgen {

namespace {

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryDeleter>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceDeleter>;

void SetPixel(GlyphBits& bits, CellSize cell, int x, int y) {
  if (x < 0 || y < 0 || x >= cell.width || y >= cell.height) return;  // clipped to the cell
  // In a 40-pixel-wide cell a row takes 5 bytes, so x = 10, y = 2 lands in byte 11 under mask
  // 0x20.
  auto& byte = bits[static_cast<size_t>(y * cell.BytesPerRow() + x / 8)];
  byte = static_cast<char>(static_cast<uint8_t>(byte) | (0x80u >> (x % 8)));
}

// Copies a monochrome FreeType bitmap into the cell with its top-left corner at (left, top).
void Blit(const FT_Bitmap& bitmap, GlyphBits& bits, CellSize cell, int left, int top) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    // Rows are stepped by pitch, not by width / 8, because FreeType may pad them.
    const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      if (line[col / 8] & (0x80u >> (col % 8))) {
        SetPixel(bits, cell, left + static_cast<int>(col), top + static_cast<int>(row));
      }
    }
  }
}

}  // namespace

struct GlyphRenderer::Impl {
  // Declared before faces so that the faces are destroyed first even when the constructor throws,
  // as the destructor does not run then.
  LibraryPtr library;
  std::vector<FacePtr> faces;
  // Vertical metrics of the first face in font units; every face is drawn on its baseline.
  double ascender = 0;
  double line_height = 0;
  double advance = 0;

  // The pixel size at which the first face's line fits the cell's height and its (monospaced)
  // advance fits the cell's width.
  int PixelSize(CellSize cell) const {
    const double units = faces.front()->units_per_EM;
    // With 2048 units, a line height of 2400 and an advance of 1229, a 40x80 cell allows 68.3 by
    // height and 66.6 by width, giving 66.
    const double by_height = cell.height * units / line_height;
    const double by_width = cell.width * units / advance;
    return std::max(1, static_cast<int>(std::floor(std::min(by_height, by_width))));
  }

  // Renders the glyph at a pixel size; false when the face cannot.
  bool RenderAt(FT_Face face, FT_UInt index, int pixel_size) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return false;
    return face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  }

  bool Draw(char32_t c, CellSize cell, GlyphBits& bits) {
    const int pixel_size = PixelSize(cell);
    const double scale = static_cast<double>(pixel_size) / faces.front()->units_per_EM;
    // The baseline's row counted from the cell's top, with the height the line leaves over split
    // evenly above and below.
    const int baseline =
        static_cast<int>(std::lround((cell.height - line_height * scale) / 2 + ascender * scale));
    for (FacePtr& face : faces) {
      const FT_UInt index = FT_Get_Char_Index(face.get(), c);
      // Index 0 means the face has no glyph for the character.
      if (index == 0) continue;
      if (!RenderAt(face.get(), index, pixel_size)) continue;
      // A wide character of a proportional fallback face is drawn smaller so that it fits.
      const unsigned width = face->glyph->bitmap.width;
      if (width > static_cast<unsigned>(cell.width)) {
        // A bitmap 50 wide at size 66 in a 40-pixel cell is redrawn at 52; the baseline stays
        // where it was.
        const int smaller = std::max(1, pixel_size * cell.width / static_cast<int>(width));
        if (!RenderAt(face.get(), index, smaller)) continue;
      }
      const FT_GlyphSlot slot = face->glyph;
      // Goes negative if the bitmap is still too wide; SetPixel then clips both sides.
      const int left = (cell.width - static_cast<int>(slot->bitmap.width)) / 2;
      Blit(slot->bitmap, bits, cell, left, baseline - slot->bitmap_top);
      return true;
    }
    return false;
  }
};

GlyphRenderer::GlyphRenderer(const std::vector<std::string>& font_paths)
    : impl_(std::make_unique<Impl>()) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType cannot start");
  impl_->library.reset(library);
  for (const std::string& path : font_paths) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
      if (impl_->faces.empty()) throw std::runtime_error("cannot load font " + path);
      continue;  // a missing fallback font only means more boxes
    }
    impl_->faces.emplace_back(face);
  }
  if (impl_->faces.empty()) throw std::runtime_error("no source font given");
  const FT_Face first = impl_->faces.front().get();
  impl_->ascender = first->ascender;
  // FreeType's descender is normally negative, so subtracting it adds the depth below the
  // baseline.
  impl_->line_height = first->ascender - first->descender;
  impl_->advance = first->max_advance_width;
}

GlyphRenderer::~GlyphRenderer() {
  impl_->faces.clear();  // faces before the library that owns them
}

GlyphBits GlyphRenderer::Box(CellSize cell) {
  GlyphBits bits(static_cast<size_t>(cell.BytesPerGlyph()), '\0');
  // A 40x80 cell gets a 2-pixel line from column 5 to 34 and row 10 to 69.
  const int line = std::max(1, cell.width / 20);
  const int inset_x = cell.width / 8;
  const int inset_y = cell.height / 8;
  const int right = cell.width - 1 - inset_x;
  const int bottom = cell.height - 1 - inset_y;
  for (int y = inset_y; y <= bottom; ++y) {
    for (int x = inset_x; x <= right; ++x) {
      const bool edge =
          y < inset_y + line || y > bottom - line || x < inset_x + line || x > right - line;
      if (edge) SetPixel(bits, cell, x, y);
    }
  }
  return bits;
}

GlyphBits GlyphRenderer::Render(const GlyphSource& source, CellSize cell) {
  GlyphBits bits(static_cast<size_t>(cell.BytesPerGlyph()), '\0');
  switch (source.kind) {
    case GlyphSource::Blank:
      return bits;
    case GlyphSource::Undefined:
      return Box(cell);
    case GlyphSource::Character:
      // Spaces skip the fonts, so one that lacks them causes neither a box nor a missing count.
      if (source.code_point == U' ' || source.code_point == 0xA0) return bits;
      if (impl_->Draw(source.code_point, cell, bits)) return bits;
      // Counts every failed draw, so a character repeated in several fonts counts each time;
      // Undefined slots are not included.
      ++missing_count_;
      return Box(cell);
  }
  return bits;
}

}  // namespace vistrel::fontgen
