// Every row of the settings table through the strict virtual display: the bytes each setting puts
// on the line are written out here by hand, not taken from the table, so a wrong row fails here,
// and a command the display cannot decode fails as the display goes.

#include "protocol/FramedSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ByteLiterals.h"
#include "VirtualDisplayFixture.h"
#include "serial/PortHandles.h"

namespace vistrel {

// Found by GoogleTest next to the row's type, which is the program's own.
void PrintTo(const FramedSettingRow& row, std::ostream* os) { *os << row.name; }

namespace {

struct HandWritten {
  FramedSetting setting;
  SettingValues values;
  ByteString bytes;                   // every command's, in their order
  std::vector<std::string> commands;  // as the display logs them
};

SettingValues CommandMode(int row) {
  SettingValues values;
  values.command_mode_row = row;
  return values;
}
SettingValues BaudCode(int code) {
  SettingValues values;
  values.baud_code = code;
  return values;
}
SettingValues Welcome(ByteString line1, ByteString line2, uint8_t scroll) {
  SettingValues values;
  values.line1 = std::move(line1);
  values.line2 = std::move(line2);
  values.scroll = scroll;
  return values;
}
SettingValues Brightness(int level) {
  SettingValues values;
  values.brightness = level;
  return values;
}
SettingValues CharacterSetAndCodePage(int inter_char, int code_page) {
  SettingValues values;
  values.inter_char = inter_char;
  values.code_page = code_page;
  return values;
}

const std::vector<HandWritten>& HandWrittenBytes() {
  static const std::vector<HandWritten> bytes = {
      {FramedSetting::kCommandMode,
       CommandMode(14),
       Bytes({0x02, 0x43, 0x31, 0x34}),
       {"SetCommandMode"}},
      {FramedSetting::kBaudRate, BaudCode(4), Bytes({0x02, 0x42, 0x34}), {"SetDisplayBaudRate"}},
      {FramedSetting::kWelcomeMessage,
       Welcome("HI", "THANKS", 0x05),
       Bytes({0x02, 0x07, 0x16, 0x06, 'H', 'I',  0x00, 0x02, 0x07, 0x16, 0x07, 'T',
              'H',  'A',  'N',  'K',  'S', 0x00, 0x02, 0x07, 0x16, 0x09, 0x05}),
       {"SetWelcomeLine1", "SetWelcomeLine2", "SetWelcomeScroll"}},
      {FramedSetting::kBrightness, Brightness(4), Bytes({0x1F, 0x58, 0x04}), {"SetBrightness"}},
      {FramedSetting::kCharacterSetAndCodePage,
       CharacterSetAndCodePage(2, 19),
       Bytes({0x02, 0x05, 0x02, 0x02, 0x06, 0x13}),
       {"SetInterChar", "SetCodePage"}},
      {FramedSetting::kFormat, {}, Bytes({0x02, 0x07, 0x05, 0x00}), {"FormatFlash"}},
  };
  return bytes;
}

const HandWritten* HandWrittenFor(FramedSetting setting) {
  for (const HandWritten& entry : HandWrittenBytes()) {
    if (entry.setting == setting) return &entry;
  }
  return nullptr;
}

// The bytes of the setting's commands, one after the other, as the table builds them.
ByteString JoinedBytes(FramedSetting setting, const SettingValues& values) {
  ByteString joined;
  for (const SettingCommand& command : FramedSettingOf(setting).commands) {
    joined += SettingCommandBytes(command, values);
  }
  return joined;
}

TEST(FramedSettingsTableTest, EverySettingHasItsBytesWrittenOutHere) {
  for (const FramedSettingRow& row : kFramedSettings) {
    EXPECT_NE(HandWrittenFor(row.id), nullptr) << row.name << " has no bytes written out here";
  }
}

// Each command's bytes alone, as the table builds them, are a piece of the hand-written bytes in
// their order: the pieces make the whole.
TEST(FramedSettingsTableTest, TheCommandsBytesMakeTheSettingsBytesInOrder) {
  for (const HandWritten& entry : HandWrittenBytes()) {
    EXPECT_EQ(JoinedBytes(entry.setting, entry.values), entry.bytes)
        << FramedSettingOf(entry.setting).name;
  }
}

// Apply's values: each setting of the record goes out with what the record holds.
TEST(FramedSettingsTableTest, ARecordGivesEachOfItsSettingsWhatItHolds) {
  TDisplayInfo record;
  record.Comm_No = 255;  // AUTO, the last row
  record.Baud_Rate = 4;
  record.wel_mess1 = "HI";
  record.wel_mess2 = "THANKS";
  record.temp2 = 0x05;
  record.back_light_set = 4;
  record.Char_No = 2;
  record.Expand_Char_No = 19;
  const SettingValues values = SettingValuesOf(record);
  for (const HandWritten& entry : HandWrittenBytes()) {
    if (!FramedSettingOf(entry.setting).in_record) continue;
    EXPECT_EQ(JoinedBytes(entry.setting, values), entry.bytes)
        << FramedSettingOf(entry.setting).name;
  }
}

class FramedSettingRowTest : public testing::VirtualDisplayTest,
                             public ::testing::WithParamInterface<FramedSettingRow> {};

TEST_P(FramedSettingRowTest, SendsTheBytesWrittenOutForIt) {
  const HandWritten* expected = HandWrittenFor(GetParam().id);
  ASSERT_NE(expected, nullptr) << GetParam().name;
  WideText message;
  ASSERT_TRUE(SendFramedSetting(GetParam().id, expected->values, message)) << WideToUtf8(message);
  EXPECT_EQ(message, u"OK");
  EXPECT_EQ(LinkPort, 0);
  EXPECT_EQ(CommandPort, 0);
  EXPECT_EQ(display_.WaitForBytes(expected->bytes.size()), expected->bytes);
  // A number ends where the line goes quiet: the display logs it then.
  const size_t count = expected->commands.size();
  display_->WaitFor([count](const auto& state) { return state.log.size() >= count; },
                    std::chrono::seconds(3));
  std::vector<std::string> logged;
  for (const auto& entry : display_->State().log) logged.push_back(entry.command);
  EXPECT_EQ(logged, expected->commands);
}

INSTANTIATE_TEST_SUITE_P(Table, FramedSettingRowTest, ::testing::ValuesIn(kFramedSettings),
                         [](const auto& info) {
                           std::string name(info.param.name);
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// A port that cannot be opened stops a setting at its first command, and nothing goes out.
TEST(FramedSettingsTest, AnAbsentPortFailsTheFirstCommand) {
  CurrentPortName = u"/nonexistent/vistrel-port";
  WideText message;
  size_t failed = 9;
  EXPECT_FALSE(
      SendFramedSetting(FramedSetting::kWelcomeMessage, Welcome("A", "B", 4), message, &failed));
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(message, u" Error opening serial port!");
  EXPECT_EQ(LinkPort, 0);
}

}  // namespace
}  // namespace vistrel
