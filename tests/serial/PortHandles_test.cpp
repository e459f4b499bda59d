// The port handles and their open texts, against a virtual display on a pty.

#include "serial/PortHandles.h"

#include <gtest/gtest.h>

#include "VirtualDisplayFixture.h"

namespace vistrel {
namespace {

// Checks the two global handles, CommandPort and LinkPort, through the functions that open, close
// and write to them. The command port takes its name as 8-bit text and the link port as wide text,
// so the cases pass NameBytes() to one and CurrentPortName to the other. Both names lead to the
// same display, which is why one handle can block the other. A closed handle is 0, and each open
// reports through its result and, on failure, through a message in the language of the global
// UiLanguageId.
class PortHandlesTest : public testing::VirtualDisplayTest {
 protected:
  void TearDown() override {
    VirtualDisplayTest::TearDown();
    // The language is global, so a value left at 2052 would turn the next test's messages Chinese.
    UiLanguageId = 0;
  }
  ByteString NameBytes() { return display_->Name(); }  // ASCII names: the same in any code page
};

TEST_F(PortHandlesTest, OpenAndCloseEachHandle) {
  WideText message = u"unchanged";
  ASSERT_EQ(OpenCommandPort(NameBytes(), 9600, message), kPortOpened);
  EXPECT_NE(CommandPort, 0);
  EXPECT_EQ(message, u"unchanged");
  EXPECT_TRUE(CloseCommandPort());
  EXPECT_EQ(CommandPort, 0);

  // This open can succeed because the command port was closed just above; both handles cannot hold
  // the display at once.
  ASSERT_EQ(OpenLinkPort(CurrentPortName, 9600, message), kPortOpened);
  EXPECT_NE(LinkPort, 0);
  EXPECT_TRUE(CloseLinkPort());
  EXPECT_EQ(LinkPort, 0);
}

TEST_F(PortHandlesTest, ClosingAClosedHandleDoesNothing) {
  EXPECT_TRUE(CloseCommandPort());
  EXPECT_TRUE(CloseLinkPort());
  EXPECT_EQ(CommandPort, 0);
  EXPECT_EQ(LinkPort, 0);
}

struct NoNameCase {
  ByteString name;
  int language;
  const char16_t* text;
};

void PrintTo(const NoNameCase& c, std::ostream* os) {
  *os << (c.name.empty() ? "no name" : "a NUL byte") << ", language " << c.language;
}

class NoPortNameTest : public ::testing::TestWithParam<NoNameCase> {};

TEST_P(NoPortNameTest, GivesResult2AndTheCode2Text) {
  UiLanguageId = GetParam().language;
  WideText message;
  EXPECT_EQ(OpenCommandPort(GetParam().name, 9600, message), kPortNoName);
  EXPECT_EQ(WideToUtf8(message), WideToUtf8(GetParam().text));
  EXPECT_EQ(CommandPort, 0);
  if (GetParam().name.empty()) {
    EXPECT_EQ(OpenLinkPort(WideText(), 9600, message), kPortNoName);
    EXPECT_EQ(WideToUtf8(message), WideToUtf8(GetParam().text));
    EXPECT_EQ(LinkPort, 0);
  }
  // This fixture has no TearDown to reset the language. The checks above are EXPECTs, so a failing
  // one still reaches this line.
  UiLanguageId = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NoPortNameTest,
    ::testing::Values(NoNameCase{"", 1033, u" Error opening serial port!"},
                      NoNameCase{"", 2052, u" 打开串口出错，此串口不存在或被占用!"},
                      // an empty wide name converted to 8-bit text is the single byte 00
                      NoNameCase{ByteString(1, '\0'), 1033, u" Error opening serial port!"}),
    [](const auto& info) {
      return (info.param.name.empty() ? "NoName" : "NulByte") + std::to_string(info.param.language);
    });

struct BusyCase {
  int language;
  const char16_t* text;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << "language " << c.language; }

class BusyPortTest : public PortHandlesTest, public ::testing::WithParamInterface<BusyCase> {};

// The wrapper's result and the text come from different numberings: the result is 3, while the
// text is the one CommErrorText gives for code 2.
TEST_P(BusyPortTest, TheOtherHandleHoldingThePortGivesResult3WithTheCode2Text) {
  UiLanguageId = GetParam().language;
  WideText message;
  ASSERT_EQ(OpenLinkPort(CurrentPortName, 9600, message), kPortOpened);
  EXPECT_EQ(OpenCommandPort(NameBytes(), 9600, message), kPortOpenFailed);
  EXPECT_EQ(WideToUtf8(message), WideToUtf8(GetParam().text));
  EXPECT_EQ(CommandPort, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, BusyPortTest,
                         ::testing::Values(BusyCase{1033, u" Error opening serial port!"},
                                           BusyCase{2052, u" 打开串口出错，此串口不存在或被占用!"}),
                         [](const auto& info) {
                           return "Language" + std::to_string(info.param.language);
                         });

// Here the variable itself is in use, so the text is that of code 0 and not of code 2, and the
// held handle must survive the attempt.
TEST_F(PortHandlesTest, OpeningAnOpenHandleGivesResult3WithTheCode0Text) {
  WideText message;
  ASSERT_EQ(OpenLinkPort(CurrentPortName, 9600, message), kPortOpened);
  const PortHandle held = LinkPort;
  EXPECT_EQ(OpenLinkPort(CurrentPortName, 9600, message), kPortOpenFailed);
  EXPECT_EQ(message, u" This serial port already opened!");
  EXPECT_EQ(LinkPort, held);
}

TEST_F(PortHandlesTest, WriteFrameWritesDataThenTail) {
  WideText message;
  ASSERT_EQ(OpenLinkPort(CurrentPortName, 9600, message), kPortOpened);
  ASSERT_TRUE(WriteFrame(LinkPort, ByteString("\x1F\x58\x02", 3), message));
  EXPECT_EQ(message, u"OK");
  ASSERT_TRUE(WriteFrame(LinkPort, "AB", message, "CD"));
  // 3 + 2 + 2 = 7 bytes. The literal is split because \x02ABCD would be read as one long hex
  // escape.
  EXPECT_EQ(display_.WaitForBytes(7), ByteString("\x1F\x58\x02"
                                                 "ABCD",
                                                 7));
}

TEST_F(PortHandlesTest, WriteFrameReportsTheWriteFailureUnchanged) {
  WideText message;
  EXPECT_FALSE(WriteFrame(0, "A", message));  // no port: the system's bad-descriptor error
  EXPECT_EQ(message, u"1: 9");
}

}  // namespace
}  // namespace vistrel
