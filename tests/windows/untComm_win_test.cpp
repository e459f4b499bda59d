// The serial unit on Windows: the open results, the write and read of an open port, the bounded
// wait for a received character, and the port list from the registry. The tests that need a
// port use the one scripts/test-windows.sh maps to a virtual display (VISTREL_WINDOWS_TEST_PORT).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "WineSupport.h"
#include "serial/CommWriteSeam_win.h"
#include "serial/untComm.h"

namespace vistrel {
namespace {

using windows_test::RunningUnderWine;
using windows_test::TestPortName;

struct FailedOpenCase {
  const char* label;
  const char16_t* port_name;
  int code;            // CommOpen's result
  DWORD system_error;  // CommLastOpenError afterwards (0: not checked)
};

class CommOpenFailureTest : public testing::TestWithParam<FailedOpenCase> {};

TEST_P(CommOpenFailureTest, LeavesTheHandleClosed) {
  const FailedOpenCase& c = GetParam();
  PortHandle handle = 0;
  EXPECT_EQ(CommOpen(handle, c.port_name, 9600), c.code);
  EXPECT_EQ(handle, 0);
  if (c.system_error != 0) {
    EXPECT_EQ(static_cast<DWORD>(CommLastOpenError()), c.system_error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, CommOpenFailureTest,
    testing::Values(
        // "\\.\COM250": no such device.
        FailedOpenCase{"Absent", u"COM250", kCommOpenFailed, ERROR_FILE_NOT_FOUND},
        // "\\.\NUL" opens, but it is no serial device: the queue sizes are refused.
        FailedOpenCase{"NotSerial", u"NUL", kCommBufferFailed, 0},
        // A name with a drive or a folder would reach a file: refused before it is opened.
        FailedOpenCase{"AFilePath", u"C:\\windows\\win.ini", kCommBufferFailed, ERROR_BAD_PATHNAME},
        FailedOpenCase{"AFolderPath", u"..\\COM1", kCommBufferFailed, ERROR_BAD_PATHNAME}),
    [](const testing::TestParamInfo<FailedOpenCase>& info) { return info.param.label; });

TEST(CommOpenTest, AnOpenHandleVariableIsRefusedAndKept) {
  PortHandle handle = 1234;
  EXPECT_EQ(CommOpen(handle, u"COM250", 9600), kCommAlreadyOpen);
  EXPECT_EQ(handle, 1234);
}

TEST(CommWriteTest, AClosedHandleFailsAtOnceWithTheSystemError) {
  WideText message;
  EXPECT_FALSE(CommWrite(0, ByteString("\x0C", 1), message));
  EXPECT_EQ(message, u"1: 6");  // ERROR_INVALID_HANDLE
}

TEST(CommReadTest, AClosedHandleReadsNothing) {
  ByteString data = "left over";
  WideText message;
  EXPECT_FALSE(CommRead(0, data, message));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(message, u"Failed to read data");
  EXPECT_EQ(CommBytesWaiting(0), -1);
}

class OpenPortTest : public testing::Test {
 protected:
  void SetUp() override {
    port_name_ = TestPortName();
    if (port_name_.empty()) GTEST_SKIP() << "VISTREL_WINDOWS_TEST_PORT names no mapped port";
    ASSERT_EQ(CommOpen(handle_, port_name_, 9600), kCommOpened) << WideToUtf8(port_name_);
    ASSERT_NE(handle_, 0);
  }
  void TearDown() override { CommClose(handle_); }

  WideText port_name_;
  PortHandle handle_ = 0;
};

TEST_F(OpenPortTest, WritesAndFindsNothingWaiting) {
  WideText message;
  // Clear display: a one-shot command the display takes without answering.
  EXPECT_TRUE(CommWrite(handle_, ByteString("\x0C", 1), message));
  EXPECT_EQ(message, u"OK");
  ByteString data = "stale";
  EXPECT_FALSE(CommRead(handle_, data, message));
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(message, u"Failed to read data");
  EXPECT_EQ(CommBytesWaiting(handle_), 0);
}

TEST_F(OpenPortTest, TheWaitForACharacterEndsAtItsTimeOut) {
  constexpr int kTimeoutMs = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CommWaitReceive(handle_, kTimeoutMs));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  EXPECT_GE(took.count(), kTimeoutMs - 20);
  EXPECT_LT(took.count(), kTimeoutMs + 2000);
}

TEST_F(OpenPortTest, ARateChangeKeepsThePortUsable) {
  CommSetBaudRate(handle_, 115200);
  CommSetBaudRate(handle_, 9600);
  WideText message;
  EXPECT_TRUE(CommWrite(handle_, ByteString("\x0C", 1), message)) << WideToUtf8(message);
}

// Drivers whose write time-out ends a write after half the bytes, without an error: at once, or
// after the write went pending.
BOOL WINAPI HalfWrittenAtOnce(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                              LPOVERLAPPED overlapped) {
  DWORD done = 0;
  if (!WriteFile(file, data, size / 2, &done, overlapped) &&
      (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(file, overlapped, &done, TRUE))) {
    return FALSE;
  }
  *written = done;
  return TRUE;
}

BOOL WINAPI HalfWrittenPending(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                               LPOVERLAPPED overlapped) {
  // Finished at once or not, the overlapped record carries the count of the half.
  if (WriteFile(file, data, size / 2, written, overlapped)) SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

struct ShortWriteCase {
  const char* label;
  WriteFileFunction write_file;
  const char16_t* message;
};

class ShortWriteTest : public OpenPortTest, public testing::WithParamInterface<ShortWriteCase> {
 protected:
  void TearDown() override {
    SetCommWriteFileForTesting(nullptr);
    OpenPortTest::TearDown();
  }
};

TEST_P(ShortWriteTest, FewerBytesWrittenThanAskedIsAFailure) {
  SetCommWriteFileForTesting(GetParam().write_file);
  WideText message;
  EXPECT_FALSE(CommWrite(handle_, "0123456789ABCDEF", message));
  EXPECT_EQ(message, GetParam().message);
  // The whole write still succeeds through the same path.
  SetCommWriteFileForTesting(nullptr);
  EXPECT_TRUE(CommWrite(handle_, ByteString("\x0C", 1), message)) << WideToUtf8(message);
}

INSTANTIATE_TEST_SUITE_P(Driver, ShortWriteTest,
                         testing::Values(ShortWriteCase{"AtOnce", HalfWrittenAtOnce, u"1: 1460"},
                                         ShortWriteCase{"Pending", HalfWrittenPending, u"3: 1460"}),
                         [](const testing::TestParamInfo<ShortWriteCase>& info) {
                           return info.param.label;
                         });

TEST_F(OpenPortTest, ASecondOpenOfThePortIsRefused) {
  if (RunningUnderWine()) GTEST_SKIP() << "Wine does not enforce the exclusive open of a port";
  PortHandle second = 0;
  EXPECT_EQ(CommOpen(second, port_name_, 9600), kCommOpenFailed);
  EXPECT_EQ(second, 0);
}

TEST(ListSerialPortsTest, ListsTheMappedPortSortedIgnoringCase) {
  const WideText port = TestPortName();
  if (port.empty()) GTEST_SKIP() << "VISTREL_WINDOWS_TEST_PORT names no mapped port";
  std::vector<WideText> ports{u"stale entry"};
  WideText message;
  ASSERT_TRUE(ListSerialPorts(ports, message)) << WideToUtf8(message);
  EXPECT_NE(std::find(ports.begin(), ports.end(), port), ports.end());
  EXPECT_EQ(std::find(ports.begin(), ports.end(), u"stale entry"), ports.end());
  auto folded = [](const WideText& text) {
    std::string out = WideToUtf8(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  for (size_t i = 1; i < ports.size(); ++i) {
    EXPECT_LE(folded(ports[i - 1]), folded(ports[i])) << "at " << i;
  }
}

}  // namespace
}  // namespace vistrel
