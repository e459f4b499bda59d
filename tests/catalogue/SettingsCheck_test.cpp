// The record check and the record as the Setting buttons send it, without a window: a refused
// text leaves the record whole, and the sent record's lines and scroll byte are formed as the
// window forms them.

#include "catalogue/SettingsCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "catalogue/SettingsControls.h"

namespace vistrel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kWindows1252 = 1252;

TDisplayInfo Defaults() {
  TDisplayInfo record;
  EXPECT_EQ(LoadSettingsText(DefaultSettingsJson(), record, kWindows1252).outcome,
            SettingsLoad::Outcome::kLoaded);
  return record;
}

// Members before the one that is refused do not reach the record either, nor does a record
// that reads but fails the check.
TEST(LoadSettingsTextTest, ARefusedTextLeavesTheRecordWhole) {
  const TDisplayInfo defaults = Defaults();
  for (const char16_t* text :
       {u"{\"Comm_No\":1,\"Baud_Rate\":2,\"back_light\":\"5\"}",
        u"{\"Comm_No\":1,\"wel_mess1\":\"\\u001b[2J\"}", u"{\"Comm_No\":1,\"Char_No\":250}"}) {
    TDisplayInfo record = defaults;
    const SettingsLoad load = LoadSettingsText(text, record, kWindows1252);
    EXPECT_EQ(load.outcome, SettingsLoad::Outcome::kRefused);
    EXPECT_EQ(load.problems.size(), 1u);
    EXPECT_EQ(record, defaults);
  }
  TDisplayInfo record = defaults;
  EXPECT_EQ(LoadSettingsText(u"{\"Comm_No\":", record, kWindows1252).outcome,
            SettingsLoad::Outcome::kNotParsed);
  EXPECT_EQ(record, defaults);
}

TEST(LoadSettingsTextTest, NamesEveryProblemInTheOrderOfTheKeys) {
  TDisplayInfo record = Defaults();
  const SettingsLoad load = LoadSettingsText(
      u"{\"wel_mess2\":\"A\\u0000\",\"Comm_No\":14,\"Baud_Rate\":9}", record, kWindows1252);
  ASSERT_EQ(load.problems.size(), 3u);
  EXPECT_THAT(load.problems[0], HasSubstr("\"Baud_Rate\": baud-rate code 9"));
  EXPECT_THAT(load.problems[1], HasSubstr("\"Comm_No\": command mode 14"));
  EXPECT_EQ(load.problems[2],
            "Settings key \"wel_mess2\": character 2 is \\u0000, a zero byte, which would end the "
            "line early");
}

// Lines are counted in characters of the display code page, as the window's edits count them.
TEST(SettingsRecordProblemsTest, CountsCharactersNotBytes) {
  TDisplayInfo record = Defaults();
  record.Expand_Char_No = 25;                  // CP936_GBK
  record.wel_mess1 = std::string(40, '\xD6');  // 20 double-byte characters
  EXPECT_TRUE(SettingsRecordProblems(record).empty());
  record.wel_mess1 += "\xD6\xD0";
  ASSERT_EQ(SettingsRecordProblems(record).size(), 1u);
  EXPECT_EQ(SettingsRecordProblems(record)[0].key, "wel_mess1");
}

struct SentCase {
  const char* name;
  uint8_t temp2;
  uint8_t back_light;
  uint8_t sent_temp2;
  uint8_t sent_level;
  uint8_t sent_back_light;
};

void PrintTo(const SentCase& c, std::ostream* os) { *os << c.name; }

class RecordAsSentTest : public ::testing::TestWithParam<SentCase> {};

// Bit 3 set and bit 4 clear, the scroll bits and bits 5 to 8 kept; the brightness level
// back_light reads as, and the back_light stored for that level.
TEST_P(RecordAsSentTest, FormsTheScrollByteAndTheBrightness) {
  TDisplayInfo loaded = Defaults();
  loaded.temp2 = GetParam().temp2;
  loaded.back_light = GetParam().back_light;
  const TDisplayInfo sent = RecordAsSent(loaded);
  EXPECT_EQ(sent.temp2, GetParam().sent_temp2);
  EXPECT_EQ(sent.back_light_set, GetParam().sent_level);
  EXPECT_EQ(sent.back_light, GetParam().sent_back_light);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordAsSentTest,
                         ::testing::Values(SentCase{"Defaults", 0x00, 5, 0x04, 2, 5},
                                           SentCase{"Bit4Set", 0x08, 1, 0x04, 4, 3},
                                           SentCase{"HighBitsKept", 0xF3, 3, 0xF7, 4, 3},
                                           SentCase{"LineTwoFixed", 0x02, 4, 0x06, 3, 4},
                                           SentCase{"Dimmest", 0x0F, 6, 0x07, 1, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordAsSentTest, PadsTheLinesInCharactersOfTheDisplayCodePage) {
  TDisplayInfo loaded = Defaults();
  loaded.Expand_Char_No = 25;  // CP936_GBK
  loaded.wel_mess1 = "\xD6\xD0\xCE\xC4";
  loaded.wel_mess2.clear();
  const TDisplayInfo sent = RecordAsSent(loaded);
  EXPECT_EQ(sent.wel_mess1, "\xD6\xD0\xCE\xC4" + std::string(18, ' '));
  EXPECT_EQ(sent.wel_mess2, std::string(60, ' '));
  EXPECT_THAT(WelcomeLineProblems(u"\u4E2D\u6587", u""), ElementsAre());
}

}  // namespace
}  // namespace vistrel
