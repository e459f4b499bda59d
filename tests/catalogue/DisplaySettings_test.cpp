/*
 * Pins the built-in default settings in two ways: first as text, with its length, key order and
 * punctuation, then as the record the reader makes from that text. The remaining tests cover the
 * record's empty starting state and the two mappings between stored back-light codes and
 * brightness levels, each on its own and then chained. The tests that read settings fill a local
 * record, so they leave the shared DisplayInfo alone.
 */
#include "catalogue/DisplaySettings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vistrel {
namespace {

constexpr int kWindows1252 = 1252;

// Splits at each line feed and drops it, so n line feeds give n + 1 pieces. Empty text gives one
// empty piece, and a trailing line feed gives an empty last piece, which is how text after the
// closing brace would show up.
std::vector<WideText> Lines(const WideText& text) {
  std::vector<WideText> lines;
  size_t start = 0;
  // After a trailing line feed, start equals the text's size; find then reports npos and the final
  // substr yields an empty string instead of throwing.
  for (size_t end; (end = text.find(u'\n', start)) != WideText::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

TEST(DefaultSettingsJsonTest, LengthAndLayout) {
  const WideText text = DefaultSettingsJson();
  EXPECT_EQ(text.size(), 490u);
  EXPECT_EQ(text.find(u'\r'), WideText::npos);

  // The order matters: entry i is compared with line i of the text.
  const std::vector<std::u16string_view> keys = {u"temp1",
                                                 u"Baud_Rate",
                                                 u"temp2",
                                                 u"Char_No",
                                                 u"Expand_Char_No",
                                                 u"Comm_No",
                                                 u"wel_mess1",
                                                 u"wel_mess2",
                                                 u"font_Foreground_color",
                                                 u"font_Background_color",
                                                 u"back_light",
                                                 u"pic_reg",
                                                 u"line_mode",
                                                 u"bm_back_rgb",
                                                 u"bm_font_rgb",
                                                 u"tp_back_rgb",
                                                 u"tp_font_rgb",
                                                 u"tp_mode",
                                                 u"main_str",
                                                 u"into_lun_bo",
                                                 u"lun_time"};
  const std::vector<WideText> lines = Lines(text);
  // Must stop the test on a mismatch, because the loop below indexes lines by key. The 21 keys
  // take one line each and the brace takes the 22nd.
  ASSERT_EQ(lines.size(), keys.size() + 1);
  EXPECT_EQ(lines.back(), u"}");  // the closing brace alone, nothing after it
  for (size_t i = 0; i < keys.size(); ++i) {
    WideText line = lines[i];
    if (i == 0) {
      ASSERT_EQ(line.front(), u'{');  // the brace directly before the first key
      line.erase(0, 1);
    }
    const WideText head = u"\"" + WideText(keys[i]) + u"\":";
    EXPECT_EQ(line.substr(0, head.size()), head) << i;
    const bool last = i + 1 == keys.size();
    // Every member line ends in a comma except the last, at i = 20, where a comma would make the
    // JSON invalid.
    EXPECT_EQ(line.back() == u',', !last) << i;
    // No blank outside a string value.
    const WideText value = line.substr(head.size());
    if (value.front() != u'"') {
      EXPECT_EQ(value.find(u' '), WideText::npos) << i;
    }
  }
}

TEST(DefaultSettingsJsonTest, ReadsIntoTheDocumentedDefaults) {
  TDisplayInfo record;
  ReadSettingsJson(DefaultSettingsJson(), record, kWindows1252);
  EXPECT_EQ(record.Comm_No, 255);
  EXPECT_EQ(record.back_light, 5);
  EXPECT_EQ(record.temp2, 0);
  EXPECT_EQ(record.font_Foreground_color_565, 2047);
  EXPECT_EQ(record.bm_back_rgb_565, 65535);
  EXPECT_EQ(record.tp_font_rgb_565, 65535);
  EXPECT_EQ(record.bm_font_rgb_565, 31);
  EXPECT_EQ(record.line_mode, 1);
  EXPECT_EQ(record.tp_mode, 10);
  EXPECT_EQ(record.lun_time, 1);
  EXPECT_EQ(record.wel_mess1, "*** LCM DISPLAY *** ");
  EXPECT_EQ(record.wel_mess2, "**HAVE A NICE DAY AND THANK YOU**");
  // The 40-character text stands twice in a row, 80 characters in all, trailing blanks included.
  EXPECT_EQ(record.main_str, std::string("*** TFT DISPLAY  ***  HAVE A NICE DAY!  ") +
                                 "*** TFT DISPLAY  ***  HAVE A NICE DAY!  ");
  // The default text has no keys of their own for these colours, so they must still be zero after
  // the read.
  for (int32_t unread :
       {record.font_Foreground_color_888, record.font_Background_color_888, record.bm_back_rgb_888,
        record.bm_font_rgb_888, record.tp_back_rgb_888, record.tp_font_rgb_888}) {
    EXPECT_EQ(unread, 0);
  }
  EXPECT_EQ(record.pic_reg_lo, 0);
  EXPECT_EQ(record.pic_reg_hi, 0);
  EXPECT_EQ(record.back_light_set, 0);  // derived by the caller, not by the reader
}

// Holds only while nothing run earlier in the same process has written to the shared record.
TEST(DisplayInfoTest, StartsEmpty) { EXPECT_EQ(DisplayInfo, TDisplayInfo{}); }

struct BackLightCase {
  uint8_t back_light;
  uint8_t level;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BackLightCase. The conversion to int prints the code as a number; a uint8_t would be streamed as
// a character.
void PrintTo(const BackLightCase& c, std::ostream* os) {
  *os << "back light " << int{c.back_light};
}

class BrightnessFromBackLightTest : public testing::TestWithParam<BackLightCase> {};

TEST_P(BrightnessFromBackLightTest, MapsToLevel) {
  EXPECT_EQ(BrightnessLevelForBackLight(GetParam().back_light), GetParam().level);
}

// Codes 3 to 6 map to 7 minus the code, so 5 gives 2. Codes 1 and 2 share level 4 with 3, and
// codes outside 1 to 6 fall back to level 3. The codes also form the test names, so each may be
// listed once.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, BrightnessFromBackLightTest,
    testing::Values(BackLightCase{1, 4}, BackLightCase{2, 4}, BackLightCase{3, 4},
                    BackLightCase{4, 3}, BackLightCase{5, 2}, BackLightCase{6, 1},
                    BackLightCase{0, 3}, BackLightCase{7, 3}, BackLightCase{255, 3}),
    [](const auto& info) { return "BackLight" + std::to_string(info.param.back_light); });

// Levels 1 to 4 give 7 minus the level; anything else gives 0. A stored 0 would read back as level
// 3.
TEST(BrightnessTest, LevelToBackLight) {
  EXPECT_EQ(BackLightForBrightnessLevel(1), 6);
  EXPECT_EQ(BackLightForBrightnessLevel(2), 5);
  EXPECT_EQ(BackLightForBrightnessLevel(3), 4);
  EXPECT_EQ(BackLightForBrightnessLevel(4), 3);
  EXPECT_EQ(BackLightForBrightnessLevel(0), 0);  // no selection: the caller keeps the old value
  EXPECT_EQ(BackLightForBrightnessLevel(5), 0);
}

// A settings file keeps the brightness it was saved with, 100 % (stored as 3) included.
TEST(BrightnessTest, EveryLevelSurvivesTheRoundTrip) {
  // Only this direction is lossless: code 1 reads as level 4, which is stored as 3.
  for (uint8_t level = 1; level <= 4; ++level) {
    EXPECT_EQ(BrightnessLevelForBackLight(BackLightForBrightnessLevel(level)), level) << int{level};
  }
}

}  // namespace
}  // namespace vistrel
