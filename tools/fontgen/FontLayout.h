#pragma once
// The layout of the fonts built into the program (docs/font-format.md): which catalogue rows get
// a font, the glyph cell of each, and the character each glyph shows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel::fontgen {

// A glyph cell: width x height pixels, one bit per pixel, rows top to bottom, MSB leftmost.
struct CellSize {
  int width = 0;
  int height = 0;
  int BytesPerRow() const { return (width + 7) / 8; }
  int BytesPerGlyph() const { return BytesPerRow() * height; }
};

inline constexpr CellSize kLargeCell{40, 80};
inline constexpr CellSize kMiniCell{24, 48};

// What a glyph slot shows.
struct GlyphSource {
  enum Kind {
    Blank,      // a control code: an empty cell
    Character,  // the character `code_point`, or a box when no source font has it
    Undefined,  // a byte the code page does not define: a box
  } kind = Blank;
  char32_t code_point = 0;
};

struct FontPlan {
  std::string display_name;  // the catalogue row's DisplayName
  CellSize cell;
  std::vector<GlyphSource> glyphs;  // 256 for a code-page font, 12 for a character-set font
};

// The positions a character-set font replaces, in glyph order.
inline constexpr uint8_t kNationalPositions[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                                   0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

// The plans of every font row the display accepts, in catalogue order. Throws std::runtime_error
// when a row cannot be planned (no code page, no character-set table).
std::vector<FontPlan> PlanAllFonts();

// The twelve characters of a national character set, by the row's name without "mini_"
// ("USA", "FRANCE", ...); empty when the name is not a character set.
std::u32string NationalCharacters(std::string_view set_name);

}  // namespace vistrel::fontgen
