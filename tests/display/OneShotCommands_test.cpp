// Every row of the one-shot table through the strict virtual display: the bytes each form puts on
// the line are written out here by hand, not taken from the table, so a wrong row fails here and a
// row the display cannot decode fails as the display goes.

#include "display/OneShotCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ByteLiterals.h"
#include "VirtualDisplayFixture.h"
#include "serial/PortHandles.h"

namespace vistrel {

// Found by GoogleTest next to the row's type, which is the program's own.
void PrintTo(const OneShotCommand& command, std::ostream* os) { *os << command.name; }

namespace {

// One form of the table with sample values and the exact bytes they must give. The form is matched
// against OneShotCommand::name, so renaming a row means renaming it here too.
struct HandWritten {
  std::string_view form;
  OneShotValues values;
  ByteString bytes;
};

// Built on the first call and kept for the rest of the run, so the pointers HandWrittenFor returns
// into it stay valid.
const std::vector<HandWritten>& HandWrittenBytes() {
  // DisplayTextAt takes row then column but sends them the other way round: At(2, 5, ...) gives
  // 0x05 before 0x02.
  static const std::vector<HandWritten> bytes = {
      {"DisplayText", OneShotValues::Of("HELLO"), "HELLO"},
      {"DisplayTextAt", OneShotValues::At(2, 5, "ABC"),
       Bytes({0x1F, 0x24, 0x05, 0x02, 0x41, 0x42, 0x43})},
      {"ClearDisplay", {}, Bytes({0x0C})},
      {"ClearLine", {}, Bytes({0x18})},
      {"RestartDisplay", {}, Bytes({0x02, 0x1D, 0xAA, 0x55})},
      {"SetBrightness", OneShotValues::Of(3), Bytes({0x1F, 0x58, 0x03})},
      {"SetInterChar", OneShotValues::Of(2), Bytes({0x02, 0x05, 0x02})},
      {"SetInterCharEscPos", OneShotValues::Of(2), Bytes({0x1B, 0x52, 0x02})},
      {"SetCodePage", OneShotValues::Of(19), Bytes({0x02, 0x06, 0x13})},
      {"SetCodePageEscPos", OneShotValues::Of(19), Bytes({0x1B, 0x74, 0x13})},
      {"SendRawBytes", OneShotValues::Of(Bytes({0x0B, 0x2A})), Bytes({0x0B, 0x2A})},
  };
  return bytes;
}

// Gives null for a form without an entry, so the caller has to check before reading through the
// pointer.
const HandWritten* HandWrittenFor(std::string_view form) {
  for (const HandWritten& entry : HandWrittenBytes()) {
    if (entry.form == form) return &entry;
  }
  return nullptr;
}

// Compares the two lists in both directions: a row added without bytes fails in the first loop, an
// entry left behind by a removed or renamed row in the second.
TEST(OneShotTableTest, EveryFormHasItsBytesWrittenOutHereAndEveryEntryItsForm) {
  for (const OneShotCommand& row : kOneShotCommands) {
    EXPECT_NE(HandWrittenFor(row.name), nullptr) << row.name << " has no bytes written out here";
  }
  for (const HandWritten& entry : HandWrittenBytes()) {
    const bool in_table = std::any_of(kOneShotCommands.begin(), kOneShotCommands.end(),
                                      [&entry](const auto& row) { return row.name == entry.form; });
    EXPECT_TRUE(in_table) << entry.form << " is not a form of the table";
  }
}

class OneShotRowTest : public testing::VirtualDisplayTest,
                       public ::testing::WithParamInterface<OneShotCommand> {};

TEST_P(OneShotRowTest, SendsTheBytesWrittenOutForIt) {
  const HandWritten* expected = HandWrittenFor(GetParam().name);
  ASSERT_NE(expected, nullptr) << GetParam().name;
  WideText message;
  ASSERT_TRUE(SendOneShot(GetParam().id, expected->values, message)) << WideToUtf8(message);
  EXPECT_EQ(message, u"OK");
  // The handle is 0 once the port is closed, so the command must also have closed what it opened.
  EXPECT_EQ(CommandPort, 0);
  EXPECT_EQ(display_.WaitForBytes(expected->bytes.size()), expected->bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, OneShotRowTest, ::testing::ValuesIn(kOneShotCommands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
