/*
 * Checks the conversion between UTF-8 and UTF-16 text, including malformed input.
 */
#include "support/types.h"

#include <gtest/gtest.h>

namespace vistrel {
namespace {

TEST(TypesTest, Utf8RoundTripsThroughWideTextIncludingSurrogatePairs) {
  const std::string samples[] = {"", "ABC", "\xE7\xBE\x8E\xE5\x9B\xBD", "\xF0\x9F\x98\x80 x"};
  for (const auto& s : samples) EXPECT_EQ(WideToUtf8(Utf8ToWide(s)), s);
  // U+1F600 less 0x10000 is 0xF600: its upper ten bits give 0xD83D, its lower ten 0xDE00.
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), (WideText{0xD83D, 0xDE00}));
}

// Each malformed sequence gives one replacement character, not one per byte.
TEST(TypesTest, MalformedUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide("\xC0\xAF"), WideText(1, 0xFFFD));        // overlong
  EXPECT_EQ(Utf8ToWide("A\xE7\xBE"), (WideText{u'A', 0xFFFD}));  // truncated
  EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), WideText(1, 0xFFFD));    // encoded surrogate
}

}  // namespace
}  // namespace vistrel
