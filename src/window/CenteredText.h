#pragma once
// Centring a line on the display's 20 columns: (20 - length) div 2 blanks in front, then blanks
// up to the line's width. The text is not trimmed first, so a padded line does not move.

#include "protocol/untLCD.h"
#include "support/types.h"
#include "support/untUtils.h"

namespace vistrel {

inline constexpr int kDisplayColumns = 20;

inline WideText CenteredText(const WideText& text, int width) {
  const int length = static_cast<int>(text.size());
  return PadRight(PrependChars(text, (kDisplayColumns - length) / 2, u' '), width, u' ');
}

}  // namespace vistrel
