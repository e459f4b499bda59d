// The one-shot decoder on its own: what each command does to the screen and settings, and which
// bytes it leaves to the framed protocol.

#include "OneShotHandler.h"
#include "ByteLiterals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayState.h"

namespace vistrel::vdisplay {
namespace {

class FakeLink : public DisplayLink {
 public:
  // Collects everything sent in one string, so a test can prove that nothing was answered.
  void Send(const ByteString& bytes) override { sent += bytes; }
  void SetBaudRate(int) override {}
  bool LineIdle() const override { return idle; }
  ByteString sent;
  // Idle by default, so plain text is taken at once; a test sets it to false to see text held
  // back.
  bool idle = true;
};

// Offers the bytes to the handler until it passes or waits; the commands it took, then "pass",
// "more" or nothing when all was taken.
std::vector<std::string> Feed(ByteString pending, DisplayState& state, FakeLink& link) {
  // A new handler for each call: whatever carries over between two calls of Feed does so through
  // the state or the link.
  OneShotHandler handler;
  std::vector<std::string> outcome;
  while (!pending.empty()) {
    const Decoded d = handler.Decode(pending, state, link);
    if (d.kind == Decoded::NoMatch) return outcome.push_back("pass"), outcome;
    if (d.kind == Decoded::NeedMore) return outcome.push_back("more"), outcome;
    outcome.push_back(d.description);
    // The remainder is offered again from its first byte. The loop ends only if each command taken
    // has a length of at least 1.
    pending.erase(0, d.length);
  }
  return outcome;
}

// Takes at most 20 characters. With 21 the unsigned subtraction would wrap to a huge count and the
// string constructor would throw.
std::string Row(const std::string& text) { return text + std::string(20 - text.size(), ' '); }

struct ScreenCase {
  const char* name;
  ByteString bytes;
  std::string row1;
  std::string row2;
  // Row and column count from 0 here, while the cursor command counts from 1 and sends the column
  // first: 5, 2 means row 1, column 4, and after "ABC" the cursor is at column 7.
  int cursor_row;
  int cursor_column;
  std::vector<std::string> commands;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTest, ShowsAndMoves) {
  const auto& c = GetParam();
  DisplayState state;
  FakeLink link;
  // Runs first, as the checks below look at what it left in the state. The list of commands also
  // shows how the bytes were split: a run of text is one DisplayText, however long it is.
  EXPECT_EQ(Feed(c.bytes, state, link), c.commands);
  EXPECT_EQ(state.screen[0], Row(c.row1));
  EXPECT_EQ(state.screen[1], Row(c.row2));
  EXPECT_EQ(state.cursor_row, c.cursor_row);
  EXPECT_EQ(state.cursor_column, c.cursor_column);
  EXPECT_TRUE(link.sent.empty()) << "one-shot commands are never answered";
}

// The position after the last column wraps: 40 bytes fill two rows of 20 and end at row 0, column
// 0. A cursor column of 21 is past the 20 there are, so the command is used up without moving and
// "C" lands behind "AB". Clearing a line also returns the cursor to column 0 of that row. In the
// last case the text ends before "ACT=", and those bytes are then passed on rather than shown.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScreenTest,
    ::testing::Values(ScreenCase{"Text", "HELLO", "HELLO", "", 0, 5, {"DisplayText"}},
                      ScreenCase{"FortyBytesFillBothRowsAndWrap",
                                 "ABCDEFGHIJKLMNOPQRST0123456789abcdefghij",
                                 "ABCDEFGHIJKLMNOPQRST",
                                 "0123456789abcdefghij",
                                 0,
                                 0,
                                 {"DisplayText"}},
                      ScreenCase{"HighCodesAreCharacters",
                                 Bytes({0x80, 0xA0, 0xFF}),
                                 "\x80\xA0\xFF",
                                 "",
                                 0,
                                 3,
                                 {"DisplayText"}},
                      ScreenCase{"CursorPositionColumnFirst",
                                 Bytes({0x1F, 0x24, 5, 2}) + "ABC",
                                 "",
                                 "    ABC",
                                 1,
                                 7,
                                 {"CursorPosition", "DisplayText"}},
                      ScreenCase{"CursorOffTheScreenIsIgnored",
                                 "AB" + Bytes({0x1F, 0x24, 21, 1}) + "C",
                                 "ABC",
                                 "",
                                 0,
                                 3,
                                 {"DisplayText", "CursorPosition (off the screen, ignored)",
                                  "DisplayText"}},
                      ScreenCase{"ClearGoesHome",
                                 "AB" + Bytes({0x0C}) + "C",
                                 "C",
                                 "",
                                 0,
                                 1,
                                 {"DisplayText", "ClearDisplay", "DisplayText"}},
                      ScreenCase{"ClearLineBlanksTheCursorsRow",
                                 "AB" + Bytes({0x1F, 0x24, 1, 2}) + "CD" + Bytes({0x18}),
                                 "AB",
                                 "",
                                 1,
                                 0,
                                 {"DisplayText", "CursorPosition", "DisplayText", "ClearLine"}},
                      ScreenCase{"CursorHome",
                                 "AB" + Bytes({0x0B}) + "X",
                                 "XB",
                                 "",
                                 0,
                                 1,
                                 {"DisplayText", "CursorHome", "DisplayText"}},
                      ScreenCase{"RangeTestLayout",
                                 Bytes({0x0B}) + "0123456789abcdef    ghijklmnopqrstuv    ",
                                 "0123456789abcdef",
                                 "ghijklmnopqrstuv",
                                 0,
                                 0,
                                 {"CursorHome", "DisplayText"}},
                      ScreenCase{"TextStopsBeforeABlockFrame",
                                 "AB" + std::string("ACT=0"),
                                 "AB",
                                 "",
                                 0,
                                 2,
                                 {"DisplayText", "pass"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SettingCase {
  const char* name;
  ByteString bytes;
  // A member pointer, so that one test body can check a different setting for each case.
  int DisplayState::*field;
  int value;
  const char* command;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class SettingTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(SettingTest, StoresTheArgument) {
  const auto& c = GetParam();
  DisplayState state;
  FakeLink link;
  // Exactly one entry is expected, which also proves that the argument byte was used up with its
  // command and not shown as text afterwards.
  EXPECT_EQ(Feed(c.bytes, state, link), std::vector<std::string>{c.command});
  EXPECT_EQ(state.*c.field, c.value);
}

// Code page and character spacing can each be set by two byte sequences that must reach the same
// field. Arguments are read as unsigned bytes: 0x13 is stored as 19 and 0xFF as 255, where a
// signed char would give -1. The restart has no argument to store, so its case reads the counter
// instead.
INSTANTIATE_TEST_SUITE_P(
    Commands, SettingTest,
    ::testing::Values(SettingCase{"Brightness", Bytes({0x1F, 0x58, 3}), &DisplayState::brightness,
                                  3, "SetBrightness"},
                      SettingCase{"CodePageMode1", Bytes({0x02, 0x06, 0x13}),
                                  &DisplayState::code_page, 19, "SetCodePage"},
                      SettingCase{"CodePageEscPos", Bytes({0x1B, 0x74, 0x13}),
                                  &DisplayState::code_page, 19, "SetCodePage"},
                      SettingCase{"InterCharMode1", Bytes({0x02, 0x05, 0xFF}),
                                  &DisplayState::inter_char, 255, "SetInterChar"},
                      SettingCase{"InterCharEscPos", Bytes({0x1B, 0x52, 2}),
                                  &DisplayState::inter_char, 2, "SetInterChar"},
                      SettingCase{"Restart", Bytes({0x02, 0x1D, 0xAA, 0x55}),
                                  &DisplayState::restarts, 1, "RestartDisplay"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OneShotRestart, ClearsTheScreen) {
  DisplayState state;
  FakeLink link;
  // The text comes first so that there is something to clear: before the restart the row holds
  // "HELLO" and the cursor is at column 5.
  Feed("HELLO" + Bytes({0x02, 0x1D, 0xAA, 0x55}), state, link);
  EXPECT_EQ(state.screen[0], Row(""));
  EXPECT_EQ(state.cursor_column, 0);
}

struct PassCase {
  const char* name;
  ByteString bytes;
  const char* outcome;  // "pass": left to other handlers; "more": waits for the rest
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class PassTest : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassTest, LeavesOrWaits) {
  DisplayState state;
  FakeLink link;
  // A busy line holds text back, as the "HEL" case shows. The other cases must give their outcome
  // in spite of it, so a block request is passed on at once.
  link.idle = false;
  // A copy from before the call, to show that bytes which are passed or waited for leave the
  // screen as it was. Only the screen is compared, not the cursor or the settings.
  const DisplayState before = state;
  // A single entry means that no command was taken before the handler passed or waited.
  EXPECT_EQ(Feed(GetParam().bytes, state, link), std::vector<std::string>{GetParam().outcome});
  EXPECT_EQ(state.screen, before.screen);
}

// The handler waits only while the bytes could still become one of its commands. 02 1D AA may yet
// be a restart and gives "more"; with 00 as the fourth byte it cannot be one and gives "pass". A
// lone 02 is open as well, because 02 05 and 02 06 are settings taken here, while 02 07, 02 10, 02
// 42 and 02 43 are left to others. A new command that starts with 02 must keep clear of those
// four.
INSTANTIATE_TEST_SUITE_P(
    Framed, PassTest,
    ::testing::Values(PassCase{"Handshake", Bytes({0x02, 0x07, 0x13, 1, 2}), "pass"},
                      PassCase{"DownloadSetup", Bytes({0x02, 0x10, 0, 0}), "pass"},
                      PassCase{"DisplayBaudRate", Bytes({0x02, 0x42}) + "3", "pass"},
                      PassCase{"CommandMode", Bytes({0x02, 0x43}) + "3", "pass"},
                      PassCase{"LoaderWakeUp", Bytes({0x07, 0x07, 0x07, 0x07}), "pass"},
                      PassCase{"BlockRequest", "ACT=0,L=", "pass"},
                      PassCase{"UnknownControl", Bytes({0x01}), "pass"},
                      PassCase{"UnknownUnitSeparator", Bytes({0x1F, 0x11}), "pass"},
                      PassCase{"NotARestart", Bytes({0x02, 0x1D, 0xAA, 0x00}), "pass"},
                      PassCase{"LoneStx", Bytes({0x02}), "more"},
                      PassCase{"HalfCursorPosition", Bytes({0x1F, 0x24, 5}), "more"},
                      PassCase{"HalfRestart", Bytes({0x02, 0x1D, 0xAA}), "more"},
                      PassCase{"LoneEscape", Bytes({0x1B}), "more"},
                      PassCase{"TextWhileTheLineIsBusy", "HEL", "more"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel::vdisplay
