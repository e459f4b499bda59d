#pragma once
// The fonts built into the program: one for every font row of the flash catalogue that the display
// accepts, looked up by the row's DisplayName. A Font Download sends them. Each is a run of glyph
// cells, one bit per pixel (docs/font-format.md): 256 glyphs for a code-page font, 12 for a
// national character-set font; 40 x 80 pixel cells for the large rows, 24 x 48 for the mini_ rows.

#include <istream>
#include <memory>
#include <string_view>
#include <vector>

#include "support/types.h"

namespace vistrel {

// The font of the row; empty for a row without one.
ByteString BuiltinFontFor(std::string_view displayName);
// The same content as a stream (for StreamToBytes); nullptr for a row without one.
std::unique_ptr<std::istream> BuiltinFontStream(std::string_view displayName);
// The DisplayNames that have a font, in catalogue order.
std::vector<std::string_view> BuiltinFontNames();

}  // namespace vistrel
