// The serial unit against a virtual display on a real pty.

#include "serial/untComm.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "Pty.h"
#include "VirtualDisplayFixture.h"
#include "serial/PortDirectory.h"
#include "support/DebugTrace.h"
#include "support/clock.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::TestDisplay;

// A port handle closed with the test.
struct OpenPort {
  PortHandle handle = 0;
  // Also runs after a failed open, when the handle is still 0, so closing 0 has to be harmless.
  ~OpenPort() { CommClose(handle); }
};

// ---- CommErrorText ----------------------------------------------------------------------------

struct ErrorTextCase {
  int language;
  int code;
  const char16_t* prefix;
  const char16_t* text;
};

void PrintTo(const ErrorTextCase& c, std::ostream* os) {
  *os << "language " << c.language << ", code " << c.code;
}

class CommErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

// The old content of the text is replaced, not appended to. An unknown code shows two blanks
// because its table text brings its own: "" + " " + " Unknown Error 7" + "!".
TEST_P(CommErrorTextTest, JoinsPrefixBlankTableTextAndBang) {
  const auto& c = GetParam();
  WideText text = u"previous";
  CommErrorText(c.language, c.code, c.prefix, text);
  EXPECT_EQ(WideToUtf8(text), WideToUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommErrorTextTest,
    ::testing::Values(ErrorTextCase{1033, 0, u"", u" This serial port already opened!"},
                      ErrorTextCase{1033, 1, u"", u" OK!"},
                      ErrorTextCase{1033, 2, u"", u" Error opening serial port!"},
                      ErrorTextCase{1033, 3, u"", u" Cannot setup comm buffer!"},
                      ErrorTextCase{1033, 4, u"", u" Unable to create event!"},
                      ErrorTextCase{1033, 7, u"", u"  Unknown Error 7!"},
                      ErrorTextCase{1033, -1, u"", u"  Unknown Error -1!"},
                      ErrorTextCase{2052, 0, u"", u" 此串口已经打开!"},
                      ErrorTextCase{2052, 2, u"", u" 打开串口出错，此串口不存在或被占用!"},
                      ErrorTextCase{2052, 3, u"", u" 初始化缓冲区出错!"},
                      ErrorTextCase{2052, 4, u"", u" 无法创建事件!"},
                      ErrorTextCase{2052, 12, u"", u"  未知错误 12!"},
                      ErrorTextCase{1028, 2, u"",
                                    u" Error opening serial port!"},  // only 2052 is Chinese
                      ErrorTextCase{0, 2, u"COM3:", u"COM3: Error opening serial port!"}),
    [](const auto& info) {
      // Test names may hold letters and digits but no minus sign, so language 1033 with code -1
      // becomes Language1033CodeMinus1.
      const ErrorTextCase& c = info.param;
      return "Language" + std::to_string(c.language) + "Code" +
             (c.code < 0 ? "Minus" + std::to_string(-c.code) : std::to_string(c.code)) +
             (c.prefix[0] != 0 ? "WithPrefix" : "");
    });

// ---- CommOpen ---------------------------------------------------------------------------------

class CommOpenTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running against a display that never started.
  void SetUp() override { ASSERT_TRUE(display_.started()) << display_.error(); }
  WideText Name() { return Utf8ToWide(display_->Name()); }
  TestDisplay display_;
};

TEST_F(CommOpenTest, OpensAnAdvertisedNameAndAPathWithNonZeroHandles) {
  OpenPort by_name;
  ASSERT_EQ(CommOpen(by_name.handle, Name(), 9600), kCommOpened);
  EXPECT_NE(by_name.handle, 0);
  CommClose(by_name.handle);
  // Without this the destructor would close the same number again, which by then could belong to
  // another open file.
  by_name.handle = 0;

  OpenPort by_path;
  ASSERT_EQ(CommOpen(by_path.handle, Utf8ToWide(display_->PortPath()), 9600), kCommOpened);
  EXPECT_NE(by_path.handle, 0);
}

// The refusal follows the device and not the spelling of its name: the advertised name and the
// path both lead to the held port. The failed open leaves second.handle at 0, so the third call is
// a real attempt and does not end early with kCommAlreadyOpen.
TEST_F(CommOpenTest, SecondOpenOfTheSamePortFailsWithCode2AndTheFirstStaysUsable) {
  OpenPort first;
  ASSERT_EQ(CommOpen(first.handle, Name(), 9600), kCommOpened);
  OpenPort second;
  EXPECT_EQ(CommOpen(second.handle, Name(), 9600), kCommOpenFailed);
  EXPECT_EQ(second.handle, 0);
  EXPECT_EQ(CommOpen(second.handle, Utf8ToWide(display_->PortPath()), 9600), kCommOpenFailed);

  WideText message;
  ASSERT_TRUE(CommWrite(first.handle, "AB", message));
  EXPECT_EQ(display_.WaitForBytes(2), "AB");
}

// The OpenPort closes at the end of each round, so a hold on the device that outlived its handle
// would make the second round fail.
TEST_F(CommOpenTest, PortIsFreeAgainAfterClose) {
  for (int round = 0; round < 3; ++round) {
    OpenPort port;
    ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened) << "round " << round;
  }
}

// A variable that is not 0 counts as held. Overwriting it would lose the first handle, and with it
// the means to close the port, so the call returns before it changes anything.
TEST_F(CommOpenTest, OpeningIntoAHeldVariableReturns0AndKeepsTheHandle) {
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened);
  const PortHandle first = port.handle;
  EXPECT_EQ(CommOpen(port.handle, Name(), 9600), kCommAlreadyOpen);
  EXPECT_EQ(port.handle, first);
  WideText message;
  EXPECT_TRUE(CommWrite(port.handle, "Z", message));
  EXPECT_EQ(display_.WaitForBytes(1), "Z");
}

TEST(CommOpenFailures, AbsentPortsGiveCode2) {
  testing::PrivateRuntimeDir();
  // An empty name, a name nobody advertises and two absent paths end alike. The system's error
  // stays readable through CommLastOpenError after the call.
  for (const char16_t* name : {u"", u"NO_SUCH_PORT_X", u"/dev/no/such/port", u"/nonexistent"}) {
    PortHandle handle = 0;
    EXPECT_EQ(CommOpen(handle, name, 9600), kCommOpenFailed) << WideToUtf8(name);
    EXPECT_EQ(handle, 0);
    EXPECT_NE(CommLastOpenError(), 0);
  }
}

// /dev/null is a character device but no terminal, so it passes the check on the kind of file and
// fails as a serial line, with code 3 instead of 2.
TEST(CommOpenFailures, ADeviceThatIsNoSerialLineGivesCode3AndStaysClosed) {
  PortHandle handle = 0;
  EXPECT_EQ(CommOpen(handle, u"/dev/null", 9600), kCommBufferFailed);
  EXPECT_EQ(handle, 0);
}

// A name that is no character device is refused as no serial line before it is opened: opening
// a FIFO wakes its other side, and other special files act on an open. inotify sees every open.
TEST(CommOpenFailures, WhatIsNoCharacterDeviceIsNeverOpened) {
  // A writable array, since mkdtemp puts the real name in place of the X's.
  char folder_name[] = "/tmp/vistrel-not-a-port-XXXXXX";
  ASSERT_NE(::mkdtemp(folder_name), nullptr);
  const fs::path folder = folder_name;
  const fs::path fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(folder / "file") << "not a port";
  fs::create_directory(folder / "folder");

  // The watch starts after the three entries exist, because creating the file opens it and would
  // leave an event of the test's own. Non-blocking mode lets the read below return at once when no
  // event is queued.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
  for (const char* name : {"fifo", "file", "folder"}) {
    SCOPED_TRACE(name);
    PortHandle handle = 0;
    EXPECT_EQ(CommOpen(handle, Utf8ToWide((folder / name).string()), 9600), kCommBufferFailed);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(CommLastOpenError(), ENOTTY);
  }
  char events[4096];
  // An open would make this read return the size of its event. -1 with EAGAIN means that the queue
  // is empty.
  EXPECT_EQ(::read(watch, events, sizeof events), -1) << "something in the folder was opened";
  EXPECT_EQ(errno, EAGAIN);
  ::close(watch);
  fs::remove_all(folder);
}

// ---- Line settings ----------------------------------------------------------------------------

TEST_F(CommOpenTest, BytesAtAnotherRateThanTheDisplaysAreLineGarbageUntilTheRateIsSet) {
  // The display stays at 9600 while the port opens at 19200. A pty passes bytes on whatever the
  // rate, so it is the virtual display that compares the two and logs the mismatch as garbage.
  display_.ExpectUndecodedBytes();
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 19200), kCommOpened);
  WideText message;
  ASSERT_TRUE(CommWrite(port.handle, "HI", message));
  ASSERT_TRUE(
      display_->WaitFor([](const auto& state) { return !state.log.empty(); }, milliseconds(2000)));
  auto state = display_->State();
  EXPECT_EQ(state.log.front().command, "line garbage");
  // Garbage must leave the screen untouched: the first row still holds its 20 blanks.
  EXPECT_EQ(state.screen[0], ByteString(20, ' '));

  CommSetBaudRate(port.handle, 9600);
  ASSERT_TRUE(CommWrite(port.handle, "OK", message));
  ASSERT_TRUE(display_->WaitFor([](const auto& s) { return s.screen[0].starts_with("OK"); },
                                milliseconds(2000)));
}

TEST_F(CommOpenTest, ARateTheDriverDoesNotKnowStillOpens) {
  OpenPort port;
  // Opening tolerates an unknown rate, unlike CommTrySetBaudRate, which answers false to one. A
  // caller that depends on the rate has to use the latter.
  EXPECT_EQ(CommOpen(port.handle, Name(), 12345), kCommOpened);
  CommSetBaudRate(0, 9600);  // a closed handle is ignored
}

// A rate the port takes reads back as set; one it cannot make leaves the port where it was, and
// the tool can tell (a download's link rate is checked this way before anything is sent at it).
TEST_F(CommOpenTest, TrySetBaudRateSaysWhetherThePortTookTheRate) {
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened);
  // The good rate comes first so that the refused one has something to spoil: if 250000 changed
  // the line or put back the opening rate of 9600, the display at 921600 could not read the text
  // below.
  EXPECT_TRUE(CommTrySetBaudRate(port.handle, 921600));
  EXPECT_FALSE(CommTrySetBaudRate(port.handle, 250000));  // no rate termios names
  EXPECT_FALSE(CommTrySetBaudRate(0, 9600));
  // Still at 921600: the display, moved there too, reads what comes.
  display_->SetBaudRate(921600);
  WideText message;
  ASSERT_TRUE(CommWrite(port.handle, "FAST", message));
  ASSERT_TRUE(display_->WaitFor([](const auto& s) { return s.screen[0].starts_with("FAST"); },
                                milliseconds(2000)));
}

// A terminal in its usual mode would translate line ends and act on bytes such as 03 or 13, so
// this holds only if the port is set to raw. The counter is an int because a char could not reach
// 256.
TEST_F(CommOpenTest, ControlBytesPassUnchanged) {
  display_.ExpectUndecodedBytes();
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened);
  ByteString all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  WideText message;
  ASSERT_TRUE(CommWrite(port.handle, all, message)) << WideToUtf8(message);
  EXPECT_EQ(message, u"OK");
  EXPECT_EQ(display_.WaitForBytes(all.size()), all);
}

TEST_F(CommOpenTest, FlowControlCharactersFromTheDisplayAreData) {
  // A terminal as Linux first sets it up: XON/XOFF on.
  {
    // The flags are set through a descriptor of the test's own, closed before CommOpen. They
    // belong to the terminal and not to the descriptor, so CommOpen meets them and has to clear
    // them.
    const int fd = open(display_->PortPath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    settings.c_iflag |= IXON | IXOFF;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
    close(fd);
  }
  struct Answer : vdisplay::CommandHandler {
    vdisplay::Decoded Decode(const ByteString& pending, vdisplay::DisplayState&,
                             vdisplay::DisplayLink& link) override {
      if (pending[0] != '?') return vdisplay::Decoded::No();
      // Sends XOFF, XON, A, B, XOFF. With flow control on, the driver would swallow the three
      // control bytes, and the final XOFF would leave our output stopped. The literal is split so
      // that \x11 does not take in the A and B as hex digits.
      link.Send(
          ByteString("\x13\x11"
                     "AB\x13",
                     5));
      return vdisplay::Decoded::Took(1, "answer");
    }
  };
  display_->AddHandler(std::make_shared<Answer>());
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened);
  WideText message;
  ASSERT_TRUE(CommWrite(port.handle, "?", message));
  ByteString answer;
  // The answer may come in pieces, so they are gathered for up to 20 waits of 100 ms, about 2 s.
  for (int i = 0; i < 20 && answer.size() < 5; ++i) {
    ByteString data;
    if (CommWaitReceive(port.handle, 100) && CommRead(port.handle, data, message)) answer += data;
  }
  EXPECT_EQ(answer, ByteString("\x13\x11"
                               "AB\x13",
                               5));
  ASSERT_TRUE(CommWrite(port.handle, "OK", message)) << "our output must not be stopped";
  // Three bytes, because the question mark sent earlier counts as well.
  EXPECT_EQ(display_.WaitForBytes(3), "?OK");
}

// ---- CommRead ---------------------------------------------------------------------------------

TEST_F(CommOpenTest, ReadWithNothingWaitingFailsAtOnce) {
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened);
  ByteString data = "stale";
  WideText message;
  EXPECT_FALSE(CommRead(port.handle, data, message));
  EXPECT_EQ(data, "");
  EXPECT_EQ(message, u"Failed to read data");
  EXPECT_EQ(CommBytesWaiting(port.handle), 0);
}

// Sends n bytes from the display at its rate and waits until they have all gone out.
ByteString SendFromDisplay(TestDisplay& display, size_t n) {
  ByteString bytes;
  // The pattern runs from '0' (i = 0) to 'Z' (i = 42) and starts again at i = 43. Since 4096 is no
  // multiple of 43, a lost or doubled block of that size would show in the content as well as in
  // the length.
  for (size_t i = 0; i < n; ++i) bytes += static_cast<char>('0' + i % 43);
  // Adding this handler sends nothing by itself. The bytes go out when the display reads a 01
  // byte, which Request() writes; the pattern holds no such byte.
  struct Sender : vdisplay::CommandHandler {
    ByteString bytes;
    vdisplay::Decoded Decode(const ByteString& pending, vdisplay::DisplayState&,
                             vdisplay::DisplayLink& link) override {
      if (pending[0] != '\x01') return vdisplay::Decoded::No();
      link.Send(bytes);
      return vdisplay::Decoded::Took(1, "send");
    }
  };
  auto sender = std::make_shared<Sender>();
  sender->bytes = bytes;
  display->AddHandler(sender);
  return bytes;
}

class CommReadTest : public CommOpenTest {
 protected:
  void SetUp() override {
    CommOpenTest::SetUp();
    // Both ends move to 115200, twelve times the rate of the other tests, so that 5000 bytes do
    // not take seconds to send.
    display_->SetBaudRate(115200);
    ASSERT_EQ(CommOpen(port_.handle, Name(), 115200), kCommOpened);
  }
  // Asks the display for n bytes and waits until it has sent them.
  ByteString Request(size_t n) {
    const ByteString bytes = SendFromDisplay(display_, n);
    WideText message;
    EXPECT_TRUE(CommWrite(port_.handle, "\x01", message));
    // A log entry shows that the display has taken the request; before that, Sending() could be
    // false merely because nothing had begun. An entry from an earlier command satisfies this too,
    // so call Request() once per test, as the first command.
    display_->WaitFor([](const auto& s) { return !s.log.empty(); }, milliseconds(2000));
    // Bounded to 400 × 10 ms = 4 s, because nobody reads meanwhile and a full pty queue could hold
    // the sender back. The short sleep after it gives the pty time to hand on the last bytes.
    for (int i = 0; i < 400 && display_->Sending(); ++i) CurrentClock().SleepMs(10);
    CurrentClock().SleepMs(50);
    return bytes;
  }
  OpenPort port_;
};

// 5000 bytes cannot fit in one read. The loop does not rely on how the pty divides them: it checks
// the limit on each portion and compares the joined portions with what was sent.
TEST_F(CommReadTest, ReadsAtMost4096AndLosesNothing) {
  const ByteString sent = Request(5000);
  ByteString received;
  // The pty hands on its bytes in portions; each read takes what is waiting at that moment.
  for (int i = 0; i < 50 && received.size() < sent.size(); ++i) {
    ByteString data;
    WideText message;
    if (!CommWaitReceive(port_.handle, 200) || !CommRead(port_.handle, data, message)) continue;
    EXPECT_EQ(message, u"OK");
    EXPECT_LE(data.size(), 4096u);
    received += data;
  }
  EXPECT_EQ(received, sent);
}

TEST_F(CommReadTest, MoreThan4096WaitingComeInTwoReads) {
  const ByteString sent = Request(5000);
  const int waiting = CommBytesWaiting(port_.handle);
  // Two reads can be told apart only if more than one buffer is waiting, which depends on the
  // system's queue, so the case is skipped and not failed otherwise.
  if (waiting <= kReadBufferSize) {
    GTEST_SKIP() << "the pty's input queue holds only " << waiting
                 << " bytes at a time, so more than 4096 are never waiting at once";
  }
  ByteString first;
  ByteString second;
  WideText message;
  ASSERT_TRUE(CommRead(port_.handle, first, message));
  ASSERT_TRUE(CommRead(port_.handle, second, message));
  // The first read stops at the full buffer and the second takes the remaining 5000 - 4096 = 904
  // bytes.
  EXPECT_EQ(first.size(), 4096u);
  EXPECT_EQ(first + second, sent);
}

TEST_F(CommReadTest, WaitReceiveReportsWaitingBytesAndTimesOutOtherwise) {
  EXPECT_FALSE(CommWaitReceive(port_.handle, 30));
  Request(3);
  EXPECT_TRUE(CommWaitReceive(port_.handle, 1000));
  // Waiting for bytes does not consume them: the three are still there after the call.
  EXPECT_EQ(CommBytesWaiting(port_.handle), 3);
}

// ---- A vanished device ------------------------------------------------------------------------

TEST_F(CommOpenTest, ADisplayVanishingMidWriteEndsTheWriteWithAMessage) {
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened);
  display_->PauseReading(true);  // the line backs up, so the write has to wait
  const ByteString big(256 * 1024, 'x');
  // The write blocks, so it runs in a thread of its own. The future is declared after port, and
  // its destructor waits for the thread; on an early return the write therefore ends before the
  // handle is closed.
  auto writing = std::async(std::launch::async, [&] {
    WideText message;
    const bool ok = CommWrite(port.handle, big, message);
    return std::make_pair(ok, message);
  });
  // Proves that the write really is stuck, so that the failure below comes from the vanishing
  // display and not from a write that had already ended.
  ASSERT_EQ(writing.wait_for(milliseconds(300)), std::future_status::timeout)
      << "the write ended before the display went away";
  display_->Stop();
  ASSERT_EQ(writing.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const auto [ok, message] = writing.get();
  EXPECT_FALSE(ok);
  // The message is a digit and the system's error number. The digit tells the cases apart: 3 for a
  // write broken off while it waited, 1 for the later one that fails at once.
  EXPECT_THAT(WideToUtf8(message), ::testing::MatchesRegex("3: [0-9]+"));

  WideText after;
  EXPECT_FALSE(CommWrite(port.handle, "A", after));
  EXPECT_THAT(WideToUtf8(after), ::testing::MatchesRegex("1: [0-9]+"));
  // The operator reads the plain text; the system's reason is in the trace.
  std::vector<std::string> trace;
  // The sink is global and holds a reference to the local trace, so it has to be removed before
  // the test returns. No ASSERT stands between setting and clearing it, since a failure there
  // would skip the removal.
  SetTraceSink([&trace](const WideText& line) { trace.push_back(WideToUtf8(line)); });
  ByteString data;
  EXPECT_FALSE(CommRead(port.handle, data, after));
  SetTraceSink({});
  EXPECT_EQ(after, u"Failed to read data");
  EXPECT_THAT(trace, ::testing::Contains(::testing::MatchesRegex("CommRead: errno [0-9]+")));
  // A line that has hung up must not count as one with bytes waiting, or a receive loop would keep
  // trying to read it.
  EXPECT_FALSE(CommWaitReceive(port.handle, 10));
}

TEST_F(CommOpenTest, AWriteTheLineNeverTakesEndsAtItsTimeAllowance) {
  OpenPort port;
  ASSERT_EQ(CommOpen(port.handle, Name(), 9600), kCommOpened);
  display_->PauseReading(true);
  // Virtual time: the allowance (100 ms per byte + 1000 ms, here about 29 hours) passes after a
  // few readings of the clock.
  VirtualClock clock(std::chrono::hours(10));
  // Installed after the open, so the port is opened on the real clock. The sum is 1048576 × 100 ms
  // + 1000 ms = 104858.6 s, or 29.1 hours, which three steps of ten hours exceed.
  ScopedClock use(clock);
  WideText message;
  EXPECT_FALSE(CommWrite(port.handle, ByteString(1024 * 1024, 'y'), message));
  // 110 is ETIMEDOUT on Linux, with the digit 3 of a write that ended while waiting.
  EXPECT_EQ(message, u"3: 110");
  display_->PauseReading(false);
}

// ---- ListSerialPorts --------------------------------------------------------------------------

// A device tree and runtime folder of the test's own, restored afterwards.
class ListSerialPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::PrivateRuntimeDir();
    // A std::string cannot be made from a null pointer, so the variable has to be set by now; the
    // call to PrivateRuntimeDir() must stay ahead of this line.
    saved_runtime_ = std::getenv("XDG_RUNTIME_DIR");
    char root[] = "/tmp/vistrel-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    fs::create_directories(root_ / "class/tty");
    fs::create_directories(root_ / "run");
    // The environment belongs to the whole process. TearDown undoes both changes, or later tests
    // would look for ports in a deleted folder.
    setenv("VISTREL_SYSFS_ROOT", root_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VISTREL_SYSFS_ROOT");
    setenv("XDG_RUNTIME_DIR", saved_runtime_.c_str(), 1);
    fs::remove_all(root_);
  }
  // Builds an entry as Linux shows it under /sys/class/tty. Without a uart_type no type file is
  // written, and such a port is still listed if it has a device, as the COM names below are.
  void AddTty(const std::string& name, bool has_device, const char* uart_type = nullptr) {
    fs::create_directories(root_ / "class/tty" / name);
    if (has_device) fs::create_directories(root_ / "class/tty" / name / "device");
    if (uart_type != nullptr) std::ofstream(root_ / "class/tty" / name / "type") << uart_type;
  }
  // A name this process advertises, as a running virtual display does.
  void AddAdvertised(const std::string& name, const std::string& target) {
    std::string error;
    // Kept until the fixture is destroyed, because a name is live only while its AdvertisedPort
    // holds it.
    adverts_.push_back(std::make_unique<AdvertisedPort>());
    ASSERT_TRUE(adverts_.back()->Advertise(name, target, error)) << error;
  }
  // The link a display leaves behind when it ends without clean-up (SIGKILL): no owner holds it.
  void AddDeadDisplaysLink(const std::string& name, const std::string& target) {
    // Makes the link by hand instead of through Advertise(), so that no owner stands behind it.
    // The folder has to be ensured first, as nothing may have been advertised yet.
    std::string error;
    ASSERT_TRUE(EnsureAdvertisedPortsDir(error)) << error;
    fs::create_symlink(target, fs::path(AdvertisedPortsDir()) / name);
  }
  bool LinkExists(const std::string& name) {
    // Looks at the link itself. Following it would report a link to a vanished pty as absent, and
    // a failure to remove it would go unnoticed.
    return fs::exists(fs::symlink_status(fs::path(AdvertisedPortsDir()) / name));
  }

  fs::path root_;
  std::string saved_runtime_;
  std::vector<std::unique_ptr<AdvertisedPort>> adverts_;
};

TEST_F(ListSerialPortsTest, ListsDevicesAndLiveAdvertisedPortsSortedIgnoringCase) {
  for (const char* name : {"COM2", "COM11", "COM1", "COM10", "com3"}) AddTty(name, true);
  AddTty("tty0", false);       // a console, no device
  AddTty("ttyS0", true, "0");  // a legacy port without a chip
  AddTty("ttyS1", true, "4");  // a 16550A
  AddAdvertised("VPORT", "/dev/null");
  AddDeadDisplaysLink("GONE", "/nonexistent/pts/99");  // its pty is gone too
  AddDeadDisplaysLink("REUSED", "/dev/null");          // its pty number went to another program

  std::vector<WideText> list{u"old"};
  WideText message;
  ASSERT_TRUE(ListSerialPorts(list, message)) << WideToUtf8(message);
  std::vector<std::string> names;
  for (const auto& name : list) names.push_back(WideToUtf8(name));
  // Names compare as text, so COM10 comes before COM2. Ignoring case puts com3 and ttyS1 ahead of
  // VPORT, where plain byte order would put them last. The old entry is gone: success replaces the
  // list.
  EXPECT_THAT(names,
              ::testing::ElementsAre("COM1", "COM10", "COM11", "COM2", "com3", "ttyS1", "VPORT"));
}

// The console and the dead link are both left out, so nothing remains. Unlike a successful call,
// this one must not clear the caller's list.
TEST_F(ListSerialPortsTest, NothingToListFailsAndLeavesTheListAlone) {
  AddTty("tty0", false);
  AddDeadDisplaysLink("GONE", "/nonexistent/pts/99");
  std::vector<WideText> list{u"COM9"};
  WideText message;
  EXPECT_FALSE(ListSerialPorts(list, message));
  EXPECT_EQ(message, u"Error opening registry key for serial port list");
  EXPECT_EQ(list, std::vector<WideText>{u"COM9"});
}

TEST_F(ListSerialPortsTest, AStaleAdvertisedNameIsNotOpened) {
  AddDeadDisplaysLink("GONE", "/nonexistent/pts/99");
  PortHandle handle = 0;
  EXPECT_EQ(CommOpen(handle, u"GONE", 9600), kCommOpenFailed);
  EXPECT_EQ(handle, 0);
}

// The case that matters: the dead display's link leads to a live terminal of another program.
// Listing and opening both refuse the name and remove it; a new display may take it.
TEST_F(ListSerialPortsTest, ADeadDisplaysNameIsRemovedAndNeverOpened) {
  vdisplay::Pty other_terminal;  // a pty pair of this process, standing for another program's
  std::string error;
  ASSERT_TRUE(other_terminal.Open(9600, error)) << error;
  AddDeadDisplaysLink("K1", other_terminal.SlavePath());
  // Looking the name up is enough to remove the dead link. Each of the three routes, lookup, open
  // and listing, deletes the link it meets, so each gets a fresh one.
  EXPECT_EQ(AdvertisedPortPath("K1"), "");
  EXPECT_FALSE(LinkExists("K1"));

  AddDeadDisplaysLink("K2", other_terminal.SlavePath());
  PortHandle handle = 0;
  // The target is a working terminal, so an open that merely followed the link would succeed and
  // write into another program's terminal.
  EXPECT_EQ(CommOpen(handle, u"K2", 9600), kCommOpenFailed);
  EXPECT_EQ(handle, 0);
  EXPECT_FALSE(LinkExists("K2"));

  AddDeadDisplaysLink("K3", other_terminal.SlavePath());
  std::vector<WideText> list;
  WideText message;
  // The result is ignored: with no devices in the tree the call may well fail, and only the
  // missing name and the removed link matter.
  ListSerialPorts(list, message);
  EXPECT_THAT(list, ::testing::Not(::testing::Contains(u"K3")));
  EXPECT_FALSE(LinkExists("K3"));

  AddDeadDisplaysLink("K1", other_terminal.SlavePath());
  // The dead link is still in place at this moment, so advertising has to replace it and not fail
  // because the name exists.
  AddAdvertised("K1", "/dev/null");  // a new display takes the name over
  EXPECT_EQ(AdvertisedPortPath("K1"), "/dev/null");
}

TEST_F(ListSerialPortsTest, ANameIsLiveWhileItsOwnerHoldsItAndGoneAfterward) {
  AddAdvertised("LIVE", "/dev/null");
  AdvertisedPort twin;
  std::string error;
  // The second claim is refused even within one process, and the first target stays: /dev/null,
  // not /dev/zero.
  EXPECT_FALSE(twin.Advertise("LIVE", "/dev/zero", error));
  EXPECT_THAT(error, ::testing::HasSubstr("running already"));
  EXPECT_EQ(AdvertisedPortPath("LIVE"), "/dev/null");

  // Withdrawing takes away both the link and the owner's entry, so nothing of the name stays
  // behind.
  adverts_.back()->Withdraw();
  EXPECT_EQ(AdvertisedPortPath("LIVE"), "");
  EXPECT_FALSE(LinkExists("LIVE"));
  EXPECT_FALSE(fs::exists(fs::path(AdvertisedOwnersDir()) / "LIVE"));
}

}  // namespace
}  // namespace vistrel
