// The one-shot display commands: the bytes on the wire, and the port opened and closed around each.

#include "display/untVFD.h"
#include "ByteLiterals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "VirtualDisplayFixture.h"
#include "serial/PortHandles.h"

namespace vistrel {
namespace {

using std::chrono::milliseconds;

// One row feeds both suites below: the success tests compare the wire with expected, the failure
// tests only call the command. The arguments are bound inside the lambda, so a test body needs
// nothing but the message to pass in.
struct WireCase {
  const char* name;
  std::function<bool(WideText&)> command;
  ByteString expected;
  bool undecodable = false;  // the display knows no command for all of these bytes
};

void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

// Five characters more than the 40 that the text cases expect on the wire, so the cut falls after
// the first "d" in lower case and "efghi" must not be sent.
const ByteString kText45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi";
// Since 7 and 256 have no common factor, the first 256 bytes take every byte value once, starting
// with 0x00, before the pattern repeats. A sender that stops at a zero byte or changes some value
// is therefore noticed.
const ByteString kRaw300 = [] {
  ByteString bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 7) % 256);
  return bytes;
}();

// Besides the plain forms, the rows pin down what happens to values out of range: clear option 7
// sends the same 0x0C as option 0, brightness 0 goes out as 1 and brightness 9 as 4. In the
// positioned text the column precedes the row, so row 2, column 5 becomes 05 02.
std::vector<WireCase> WireCases() {
  return {
      {"Restart", [](WideText& m) { return RestartDisplay(m); }, Bytes({0x02, 0x1D, 0xAA, 0x55})},
      {"ClearOption0", [](WideText& m) { return ClearDisplay(0, m); }, Bytes({0x0C})},
      {"ClearOption1", [](WideText& m) { return ClearDisplay(1, m); }, Bytes({0x18})},
      {"ClearOption7", [](WideText& m) { return ClearDisplay(7, m); }, Bytes({0x0C})},
      {"Text45SendsFirst40", [](WideText& m) { return DisplayText(kText45, m); },
       kText45.substr(0, 40)},
      {"TextAtRow2Column5", [](WideText& m) { return DisplayTextAt(2, 5, "ABC", m); },
       Bytes({0x1F, 0x24, 0x05, 0x02, 0x41, 0x42, 0x43})},
      {"TextAtEmpty", [](WideText& m) { return DisplayTextAt(1, 20, "", m); },
       Bytes({0x1F, 0x24, 20, 0x01})},
      {"TextAt45SendsFirst40", [](WideText& m) { return DisplayTextAt(1, 1, kText45, m); },
       Bytes({0x1F, 0x24, 0x01, 0x01}) + kText45.substr(0, 40)},
      {"Brightness0", [](WideText& m) { return SetBrightness(0, m); }, Bytes({0x1F, 0x58, 0x01})},
      {"Brightness3", [](WideText& m) { return SetBrightness(3, m); }, Bytes({0x1F, 0x58, 0x03})},
      {"Brightness9", [](WideText& m) { return SetBrightness(9, m); }, Bytes({0x1F, 0x58, 0x04})},
      {"CodePageMode1", [](WideText& m) { return SetCodePage(19, 1, m); },
       Bytes({0x02, 0x06, 0x13})},
      {"CodePageMode0", [](WideText& m) { return SetCodePage(19, 0, m); },
       Bytes({0x1B, 0x74, 0x13})},
      {"InterCharMode1", [](WideText& m) { return SetInterChar(255, 1, m); },
       Bytes({0x02, 0x05, 0xFF})},
      {"InterCharMode2", [](WideText& m) { return SetInterChar(3, 2, m); },
       Bytes({0x1B, 0x52, 0x03})},
      {"Raw300", [](WideText& m) { return SendRawBytes(kRaw300, m); }, kRaw300, true},
  };
}

// WithParamInterface adds only the parameter, because VirtualDisplayTest already brings the
// GoogleTest base class; TestWithParam would add a second one.
class DisplayCommandTest : public testing::VirtualDisplayTest,
                           public ::testing::WithParamInterface<WireCase> {};

TEST_P(DisplayCommandTest, SendsExactlyItsBytesAndLeavesThePortClosed) {
  // Has to come before the command, since the bytes may reach the display while the command is
  // still running.
  if (GetParam().undecodable) display_.ExpectUndecodedBytes();
  WideText message;
  ASSERT_TRUE(GetParam().command(message)) << WideToUtf8(message);
  EXPECT_EQ(message, u"OK");
  EXPECT_EQ(CommandPort, 0);
  EXPECT_EQ(display_.WaitForBytes(GetParam().expected.size()), GetParam().expected);
}

// The command finds CommandPort already open at the same name and rate. It must still send its
// bytes, and it closes the port instead of leaving it as the caller had it.
TEST_P(DisplayCommandTest, ClosesThePortAlsoWhenItWasOpenBefore) {
  if (GetParam().undecodable) display_.ExpectUndecodedBytes();
  WideText message;
  ASSERT_EQ(OpenCommandPort(display_->Name(), CurrentBaudRate, message), kPortOpened);
  ASSERT_TRUE(GetParam().command(message)) << WideToUtf8(message);
  EXPECT_EQ(CommandPort, 0);
  EXPECT_EQ(display_.WaitForBytes(GetParam().expected.size()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, DisplayCommandTest, ::testing::ValuesIn(WireCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Fails without sending: the display must have received nothing a while later.
void ExpectNothingReceived(testing::TestDisplay& display) {
  // The predicate holds as soon as the log has one entry, so a stray send ends the wait early,
  // while a passing check takes the full 150 ms.
  EXPECT_FALSE(
      display->WaitFor([](const auto& state) { return !state.log.empty(); }, milliseconds(150)));
}

class DisplayCommandFailureTest : public testing::VirtualDisplayTest,
                                  public ::testing::WithParamInterface<WireCase> {
 protected:
  // UiLanguageId is a global that outlives the test. Resetting it here also covers a test that
  // ended early, so the next one does not get its error texts in 2052.
  void TearDown() override {
    VirtualDisplayTest::TearDown();
    UiLanguageId = 0;
  }
};

TEST_P(DisplayCommandFailureTest, WithoutAPortNameFailsWithTheNoPortText) {
  CurrentPortName.clear();
  // The expected text is built by CommErrorText for the same language, so a changed wording needs
  // no edit here. The second round also shows that a failed command can simply be called again.
  for (int language : {1033, 2052}) {
    UiLanguageId = language;
    WideText message;
    EXPECT_FALSE(GetParam().command(message));
    WideText expected;
    CommErrorText(language, kCommOpenFailed, u"", expected);
    EXPECT_EQ(message, expected);
    EXPECT_EQ(CommandPort, 0);
  }
  ExpectNothingReceived(display_);
}

TEST_P(DisplayCommandFailureTest, APortHeldElsewhereFailsWithTheOpenText) {
  WideText message;
  // The port is held through LinkPort in this same process, and the command must neither share
  // that handle nor take it over.
  ASSERT_EQ(OpenLinkPort(CurrentPortName, CurrentBaudRate, message), kPortOpened);
  EXPECT_FALSE(GetParam().command(message));
  EXPECT_EQ(message, u" Error opening serial port!");
  EXPECT_EQ(CommandPort, 0);
  ExpectNothingReceived(display_);
}

INSTANTIATE_TEST_SUITE_P(Commands, DisplayCommandFailureTest, ::testing::ValuesIn(WireCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel
