// Which character each glyph of each built-in font shows.

#include <stdexcept>
#include <string>

#include "FontLayout.h"
#include "catalogue/FlashCatalogue.h"
#include "catalogue/untDefine.h"
#include "support/untPublic.h"

namespace vistrel::fontgen {

namespace {

constexpr std::string_view kMiniPrefix = "mini_";
// The Katakana rows take code page 932's single-byte part (half-width katakana at A1-DF).
constexpr std::string_view kKatakanaName = "Katakana";
constexpr int kKatakanaCodePage = 932;

bool IsMini(std::string_view name) { return name.substr(0, kMiniPrefix.size()) == kMiniPrefix; }

std::string_view BaseName(std::string_view name) {
  return IsMini(name) ? name.substr(kMiniPrefix.size()) : name;
}

// The Windows code page of a font row's code page, or 0 when the row names none.
int CodePageOfRow(std::string_view base_name) {
  if (base_name == kKatakanaName) return kKatakanaCodePage;
  for (const TCodePages& row : CodePages) {
    if (row.DisplayName == base_name) return row.CodePageName;
  }
  return 0;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// One code-page byte converted on its own, as the display shows it.
GlyphSource SourceOfByte(uint8_t byte, int code_page) {
  const WideText wide = CodePageToWide(ByteString(1, static_cast<char>(byte)), code_page);
  if (wide.size() != 1 || (wide[0] >= 0xD800 && wide[0] <= 0xDFFF)) {
    return {GlyphSource::Undefined, 0};
  }
  const char32_t c = wide[0];
  // A converter substitutes U+FFFD, or SUB (1A) in single-byte pages, for a byte it cannot map.
  if (c == 0xFFFD || (c == 0x1A && byte != 0x1A)) return {GlyphSource::Undefined, 0};
  if (IsControl(c)) return {GlyphSource::Blank, c};
  return {GlyphSource::Character, c};
}

FontPlan PlanCodePageFont(std::string_view name, CellSize cell, int code_page) {
  FontPlan plan{std::string(name), cell, {}};
  plan.glyphs.reserve(256);
  for (int byte = 0; byte < 256; ++byte) {
    plan.glyphs.push_back(SourceOfByte(static_cast<uint8_t>(byte), code_page));
  }
  return plan;
}

FontPlan PlanCharacterSetFont(std::string_view name, CellSize cell, const std::u32string& chars) {
  FontPlan plan{std::string(name), cell, {}};
  for (char32_t c : chars) plan.glyphs.push_back({GlyphSource::Character, c});
  return plan;
}

}  // namespace

std::vector<FontPlan> PlanAllFonts() {
  std::vector<FontPlan> plans;
  for (int position = 1; position <= kLastFontPosition; ++position) {
    const TFlashFiles& row = FlashFileAt(position);
    if (!IsAcceptedByDisplay(row)) continue;
    const std::string_view name = row.DisplayName;
    const CellSize cell = IsMini(name) ? kMiniCell : kLargeCell;
    const std::u32string national = NationalCharacters(BaseName(name));
    if (!national.empty()) {
      plans.push_back(PlanCharacterSetFont(name, cell, national));
      continue;
    }
    const int code_page = CodePageOfRow(BaseName(name));
    if (code_page == 0) {
      throw std::runtime_error("no code page or character set for font row " + std::string(name));
    }
    plans.push_back(PlanCodePageFont(name, cell, code_page));
  }
  return plans;
}

}  // namespace vistrel::fontgen
