// The serial unit on Windows: the open results, the line an open sets up whatever another program
// left, the write and read of an open port, the bounded wait for a received character, the bounded
// end of operations the system never completes, and the port list from the registry. The tests
// that need a port use the one scripts/test-windows.sh maps to a virtual display
// (VISTREL_WINDOWS_TEST_PORT).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "WineSupport.h"
#include "protocol/DisplayDetection.h"
#include "protocol/TransmitThread.h"
#include "protocol/untLCD.h"
#include "serial/CommSeam_win.h"
#include "serial/untComm.h"
#include "support/FileHandles_win.h"
#include "support/ManualResetEvent.h"

namespace vistrel {
namespace {

using windows_test::RunningUnderWine;
using windows_test::TestPortName;

// CommWrite's message for a step and an error: the code and the system's text for it.
WideText StepMessage(int step, DWORD error) {
  return Utf8ToWide(std::to_string(step) + ": " + std::to_string(error) + " (" +
                    WindowsErrorDescription(error) + ")");
}

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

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
  EXPECT_EQ(message, StepMessage(1, ERROR_INVALID_HANDLE));
  EXPECT_NE(WindowsErrorDescription(ERROR_INVALID_HANDLE), "error 6");  // the system has a text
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
  int step;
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
  EXPECT_EQ(message, StepMessage(GetParam().step, ERROR_TIMEOUT));
  // The whole write still succeeds through the same path.
  SetCommWriteFileForTesting(nullptr);
  EXPECT_TRUE(CommWrite(handle_, ByteString("\x0C", 1), message)) << WideToUtf8(message);
}

INSTANTIATE_TEST_SUITE_P(Driver, ShortWriteTest,
                         testing::Values(ShortWriteCase{"AtOnce", HalfWrittenAtOnce, 1},
                                         ShortWriteCase{"Pending", HalfWrittenPending, 3}),
                         [](const testing::TestParamInfo<ShortWriteCase>& info) {
                           return info.param.label;
                         });

TEST_F(OpenPortTest, ASecondOpenOfThePortIsRefused) {
  if (RunningUnderWine()) GTEST_SKIP() << "Wine does not enforce the exclusive open of a port";
  PortHandle second = 0;
  EXPECT_EQ(CommOpen(second, port_name_, 9600), kCommOpenFailed);
  EXPECT_EQ(second, 0);
}

// What another program may leave on a port: XON/XOFF both ways, CTS and DSR flow control, DTR and
// RTS handshaking, parity checking, error-character replacement, null stripping, abort on error,
// another rate and framing.
void LeaveThePortMisconfigured(const WideText& port_name) {
  const WideText path = u"\\\\.\\" + port_name;
  const HANDLE port =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ | GENERIC_WRITE, 0,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(port, INVALID_HANDLE_VALUE);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ASSERT_TRUE(GetCommState(port, &dcb));
  dcb.BaudRate = 19200;
  dcb.ByteSize = 7;
  dcb.Parity = EVENPARITY;
  dcb.StopBits = TWOSTOPBITS;
  dcb.fParity = TRUE;
  dcb.fOutxCtsFlow = TRUE;
  dcb.fOutxDsrFlow = TRUE;
  dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
  dcb.fDsrSensitivity = TRUE;
  dcb.fTXContinueOnXoff = FALSE;
  dcb.fOutX = TRUE;
  dcb.fInX = TRUE;
  dcb.fErrorChar = TRUE;
  dcb.fNull = TRUE;
  dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
  dcb.fAbortOnError = TRUE;
  EXPECT_TRUE(SetCommState(port, &dcb));
  CloseHandle(port);
}

TEST(CommOpenLineTest, SetsUpTheWholeLineWhateverAnotherProgramLeft) {
  const WideText port_name = TestPortName();
  if (port_name.empty()) GTEST_SKIP() << "VISTREL_WINDOWS_TEST_PORT names no mapped port";
  LeaveThePortMisconfigured(port_name);
  PortHandle handle = 0;
  ASSERT_EQ(CommOpen(handle, port_name, 9600), kCommOpened);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  const bool read = GetCommState(reinterpret_cast<HANDLE>(handle), &dcb);
  CommClose(handle);
  ASSERT_TRUE(read);
  EXPECT_EQ(dcb.BaudRate, 9600u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
  EXPECT_TRUE(dcb.fBinary);
  EXPECT_FALSE(dcb.fParity);
  EXPECT_FALSE(dcb.fOutX);
  EXPECT_FALSE(dcb.fInX);
  EXPECT_FALSE(dcb.fOutxCtsFlow);
  EXPECT_FALSE(dcb.fOutxDsrFlow);
  EXPECT_FALSE(dcb.fDsrSensitivity);
  EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
  EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));
  EXPECT_FALSE(dcb.fErrorChar);
  EXPECT_FALSE(dcb.fNull);
  EXPECT_FALSE(dcb.fAbortOnError);
  // Wine reports this flag as clear whatever was set.
  if (!RunningUnderWine()) {
    EXPECT_TRUE(dcb.fTXContinueOnXoff);
  }
}

// The model query's answer, which the display sends while the port is closed again.
TEST(CommOpenLineTest, BytesLeftWaitingWhileThePortWasClosedAreDiscardedAtOpen) {
  const WideText port_name = TestPortName();
  if (port_name.empty()) GTEST_SKIP() << "VISTREL_WINDOWS_TEST_PORT names no mapped port";
  PortHandle handle = 0;
  ASSERT_EQ(CommOpen(handle, port_name, 9600), kCommOpened);
  WideText message;
  const bool written = CommWrite(handle, ModelQueryCommand, message);
  CommClose(handle);
  ASSERT_TRUE(written) << WideToUtf8(message);
  Sleep(500);  // the answer takes some 20 ms at 9600 baud
  // The bytes are there for whoever opens the port without purging it ...
  const WideText path = u"\\\\.\\" + port_name;
  const HANDLE raw =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ | GENERIC_WRITE, 0,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(raw, INVALID_HANDLE_VALUE);
  DWORD errors = 0;
  COMSTAT status{};
  ClearCommError(raw, &errors, &status);
  CloseHandle(raw);
  ASSERT_GT(status.cbInQue, 0u) << "the display's answer did not wait in the port";
  // ... and gone for CommOpen.
  handle = 0;
  ASSERT_EQ(CommOpen(handle, port_name, 9600), kCommOpened);
  EXPECT_EQ(CommBytesWaiting(handle), 0);
  CommClose(handle);
}

// Drivers that never end an operation, not even cancelled: it stays pending, its event unset.
void NeverEnds(LPOVERLAPPED overlapped) {
  overlapped->Internal = STATUS_PENDING;
  ResetEvent(overlapped->hEvent);
  SetLastError(ERROR_IO_PENDING);
}

BOOL WINAPI WriteNeverEnds(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED overlapped) {
  NeverEnds(overlapped);
  return FALSE;
}

BOOL WINAPI ReadNeverEnds(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED overlapped) {
  NeverEnds(overlapped);
  return FALSE;
}

BOOL WINAPI WaitNeverEnds(HANDLE, LPDWORD, LPOVERLAPPED overlapped) {
  NeverEnds(overlapped);
  return FALSE;
}

void ResetSeams() {
  SetCommWriteFileForTesting(nullptr);
  SetCommReadFileForTesting(nullptr);
  SetCommWaitEventForTesting(nullptr);
}

// Waits (at most 3 s) until the port holds the display's answer to the model query.
bool AnswerWaiting(PortHandle handle) {
  WideText message;
  if (!CommWrite(handle, ModelQueryCommand, message)) return false;
  for (int i = 0; i < 300 && CommBytesWaiting(handle) <= 0; ++i) Sleep(10);
  return CommBytesWaiting(handle) > 0;
}

struct NeverEndingCase {
  const char* label;
  // Starts the operation the system never ends; false when it could not be set up.
  bool (*start)(PortHandle handle);
  int64_t bound_ms;  // the operation's own bound and the wait for its cancellation
};

bool WriteThatNeverEnds(PortHandle handle) {
  SetCommWriteFileForTesting(WriteNeverEnds);
  WideText message;
  EXPECT_FALSE(CommWrite(handle, ByteString("\x0C", 1), message));
  EXPECT_EQ(message, StepMessage(3, ERROR_TIMEOUT));
  return true;
}

bool ReadThatNeverEnds(PortHandle handle) {
  if (!AnswerWaiting(handle)) return false;
  SetCommReadFileForTesting(ReadNeverEnds);
  ByteString data;
  WideText message;
  EXPECT_FALSE(CommRead(handle, data, message));
  EXPECT_TRUE(data.empty());
  return true;
}

bool WaitThatNeverEnds(PortHandle handle) {
  SetCommWaitEventForTesting(WaitNeverEnds);
  EXPECT_FALSE(CommWaitReceive(handle, 300));
  return true;
}

class NeverEndingOperationTest : public OpenPortTest,
                                 public testing::WithParamInterface<NeverEndingCase> {
 protected:
  void TearDown() override {
    ResetSeams();
    OpenPortTest::TearDown();
  }
};

TEST_P(NeverEndingOperationTest, EndsInBoundedTimeAndGivesThePortUp) {
  const int lost_before = CommLostOperations();
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(GetParam().start(handle_)) << "the display did not answer the model query";
  EXPECT_LT(MsSince(start), GetParam().bound_ms + 1500);
  EXPECT_EQ(CommLostOperations(), lost_before + 1);
  ResetSeams();

  // Given up: everything fails at once, the wait after its time-out, until the port is closed.
  start = std::chrono::steady_clock::now();
  WideText message;
  EXPECT_FALSE(CommWrite(handle_, ByteString("\x0C", 1), message));
  EXPECT_EQ(message, StepMessage(1, ERROR_IO_DEVICE));
  ByteString data;
  EXPECT_FALSE(CommRead(handle_, data, message));
  EXPECT_EQ(CommBytesWaiting(handle_), -1);
  EXPECT_LT(MsSince(start), 500);
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(CommWaitReceive(handle_, 200));
  EXPECT_GE(MsSince(start), 180);

  CommClose(handle_);
  handle_ = 0;
  ASSERT_EQ(CommOpen(handle_, port_name_, 9600), kCommOpened);
  EXPECT_TRUE(CommWrite(handle_, ByteString("\x0C", 1), message)) << WideToUtf8(message);
}

INSTANTIATE_TEST_SUITE_P(
    Operation, NeverEndingOperationTest,
    testing::Values(NeverEndingCase{"Write", WriteThatNeverEnds, 100 + 1000 + 2000 + 500},
                    NeverEndingCase{"Read", ReadThatNeverEnds, 1000 + 500},
                    NeverEndingCase{"Wait", WaitThatNeverEnds, 300 + 500}),
    [](const testing::TestParamInfo<NeverEndingCase>& info) { return info.param.label; });

// Every probe's wait for the answer is lost; the search still ends, each probe within its bound.
TEST(DetectionOnAPortThatNeverEndsAWaitTest, EndsInBoundedTime) {
  const WideText port_name = TestPortName();
  if (port_name.empty()) GTEST_SKIP() << "VISTREL_WINDOWS_TEST_PORT names no mapped port";
  SetCommWaitEventForTesting(WaitNeverEnds);
  const int lost_before = CommLostOperations();
  const auto start = std::chrono::steady_clock::now();
  DetectionOptions options;
  options.ports = {port_name};
  const DetectionReport report = DetectDisplays(options);
  const int64_t took = MsSince(start);
  ResetSeams();
  ASSERT_EQ(report.ports.size(), 1u);
  EXPECT_EQ(report.ports[0].outcome, ProbeOutcome::kNoAnswer);
  const auto probes = static_cast<int>(DetectionRates().size());
  EXPECT_EQ(CommLostOperations(), lost_before + probes);
  EXPECT_LT(took, probes * (kProbeAnswerMs + 500 + 1000));
}

// A download's receive thread waits on the port the whole transfer: halted and ended in bounded
// time although the system never ends its wait, and it posts nothing, since nothing arrived.
TEST_F(OpenPortTest, TheReceiveThreadEndsInBoundedTimeWhenTheSystemNeverEndsItsWait) {
  SetCommWaitEventForTesting(WaitNeverEnds);
  ManualResetEvent read_done(true);
  std::atomic<int> posted{0};
  const int lost_before = CommLostOperations();
  auto thread = std::make_unique<TTransmitThread>(handle_, read_done, [&] { ++posted; });
  thread->Resume();
  Sleep(300);
  const auto start = std::chrono::steady_clock::now();
  thread->Suspend();
  thread.reset();
  EXPECT_LT(MsSince(start), 100 + 500 + 1500);
  ResetSeams();
  EXPECT_EQ(posted, 0);
  EXPECT_GE(CommLostOperations(), lost_before + 1);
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
