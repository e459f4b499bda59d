// The serial unit on Windows: a port is the device "\\.\NAME" opened exclusively for overlapped
// I/O, with 4096-byte queues, a line set up completely (the requested rate at 8N1, binary, no
// flow control of any kind, DTR and RTS on, no character replaced or dropped, no abort on error)
// and its queues purged, reads that return at once and writes bounded by 100 ms per byte plus
// 1000 ms.
//
// A handle is the system's HANDLE value; INVALID_HANDLE_VALUE never becomes one, so 0 still means
// closed. CommWrite's messages carry the system error code and its text, "3: 1460 (This operation
// returned because the timeout period expired.)":
//   "1: e"    WriteFile failed at once with error e, or 1460 (ERROR_TIMEOUT) when it ended at
//             once with fewer bytes written than asked (the driver's write time-out), or 1117
//             (ERROR_IO_DEVICE) on a port given up (below)
//   "2: 997"  the write is pending (ERROR_IO_PENDING); waiting for it ends in "OK", or in
//   "3: e"    the pending write failed with error e (6, ERROR_INVALID_HANDLE, for a closed port),
//             or 1460 when it ended with fewer bytes written than asked or did not end in time
//
// Every wait for an overlapped operation is bounded, the wait for a cancelled one too. An
// operation the system does not end even then (Wine on some real serial devices) is lost: its
// record stays allocated for good, since the system may still write into it, and its port is
// given up: every later operation on it fails at once, until its owner closes it.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "serial/CommSeam_win.h"
#include "serial/PortArrivals.h"
#include "serial/PortTrace.h"
#include "serial/untComm.h"
#include "support/FileHandles_win.h"
#include "support/LineTrace.h"
#include "support/clock.h"

namespace vistrel {
namespace {

thread_local int last_open_error = 0;
std::atomic<WriteFileFunction> write_file{WriteFile};
std::atomic<ReadFileFunction> read_file{ReadFile};
std::atomic<WaitCommEventFunction> wait_comm_event{WaitCommEvent};

constexpr DWORD kQueueSize = 4096;
constexpr DWORD kWriteMsPerByte = 100;
constexpr DWORD kWriteMsConstant = 1000;
// Beyond the driver's own write time-out: a pending write that outlasts this is given up.
constexpr DWORD kWriteGraceMs = 2000;
// A read never waits (interval time-out MAXDWORD); a completion slower than this is given up.
constexpr DWORD kReadCompletionMs = 1000;
// A cancelled operation ends at once on a working driver; one that has not ended after this is
// lost.
constexpr DWORD kCancelBoundMs = 500;
// How often the wait for a received character looks at the input queue when the system cannot
// wait for serial events (Wine on a pseudo-terminal).
constexpr int kQueuePollMs = 10;
constexpr int kRegistryBufferChars = 256;
constexpr DWORD kRegistryDataBytes = 256;
const char16_t kReadFailed[] = u"Failed to read data";
const char16_t kListFailed[] = u"Error opening registry key for serial port list";

HANDLE ToNative(PortHandle handle) { return reinterpret_cast<HANDLE>(handle); }
PortHandle ToHandle(HANDLE native) { return reinterpret_cast<PortHandle>(native); }

const wchar_t* AsWide(const WideText& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// "3: 1460 (This operation returned because the timeout period expired.)"
WideText NumberedMessage(int step, DWORD code) {
  return Utf8ToWide(std::to_string(step) + ": " + std::to_string(code) + " (" +
                    WindowsErrorDescription(code) + ")");
}

// One overlapped operation: its record with an event of its own (manual reset, no name), the
// bytes it writes or the buffer it reads into, and the event mask a wait reports. On the heap, so
// a lost operation can keep all of it.
struct Operation {
  explicit Operation(bool signalled) : event(CreateEventW(nullptr, TRUE, signalled, nullptr)) {
    overlapped.hEvent = event;
  }
  ~Operation() {
    if (event != nullptr) CloseHandle(event);
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  HANDLE event;
  OVERLAPPED overlapped{};
  std::vector<char> bytes;
  DWORD events = 0;
};
using OperationPtr = std::unique_ptr<Operation>;

// The lost operations and the ports given up because of them. The receive thread and the
// window's thread both reach it. Never destroyed: the system may write into a lost record until
// the process ends.
class LostOperations {
 public:
  void Keep(HANDLE port, OperationPtr operation) {
    const std::lock_guard lock(mutex_);
    kept_.push_back(std::move(operation));
    given_up_.insert(port);
  }
  bool GivenUp(HANDLE port) {
    const std::lock_guard lock(mutex_);
    return given_up_.count(port) != 0;
  }
  void Closed(HANDLE port) {
    const std::lock_guard lock(mutex_);
    given_up_.erase(port);
  }
  int Count() {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(kept_.size());
  }

 private:
  std::mutex mutex_;
  std::vector<OperationPtr> kept_;
  std::set<HANDLE> given_up_;
};

LostOperations& Lost() {
  static auto* lost = new LostOperations;
  return *lost;
}

bool GivenUp(HANDLE port) { return Lost().GivenUp(port); }

// Waits up to timeout_ms for the operation. One still pending then is cancelled and its end
// awaited for at most kCancelBoundMs; one that has not ended by then is lost and its port given
// up. True when it ended well; false with the error in error_out (WAIT_TIMEOUT when it did not end
// in time).
bool FinishOverlapped(HANDLE port, OperationPtr& operation, DWORD timeout_ms, DWORD& transferred,
                      DWORD& error_out) {
  if (GetOverlappedResultEx(port, &operation->overlapped, &transferred, timeout_ms, FALSE)) {
    return true;
  }
  error_out = GetLastError();
  if (error_out != WAIT_TIMEOUT && error_out != ERROR_IO_INCOMPLETE) return false;
  error_out = WAIT_TIMEOUT;
  CancelIoEx(port, &operation->overlapped);
  DWORD unused = 0;
  if (GetOverlappedResultEx(port, &operation->overlapped, &unused, kCancelBoundMs, FALSE)) {
    return false;  // ended after all; too late for the caller
  }
  const DWORD after_cancel = GetLastError();
  if (after_cancel == WAIT_TIMEOUT || after_cancel == ERROR_IO_INCOMPLETE) {
    Lost().Keep(port, std::move(operation));
    TraceLineNote(
        u"the system did not end a cancelled operation on the port; the port is given "
        u"up until it is closed");
  }
  return false;
}

// The whole line, at open and at a rate change: the rate, 8N1, binary mode without parity check;
// no XON/XOFF either way (the display's frames carry 11 and 13) and no CTS/DSR flow control; DTR
// and RTS on; no byte replaced on a parity error or dropped as a null; no abort on a line error.
// A port another program left otherwise is set right here. True when the driver took the line and
// reads back the rate asked for (a rate it refuses leaves the port at its old rate).
bool ApplyLineSettings(HANDLE port, int baud_rate) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return false;
  dcb.BaudRate = static_cast<DWORD>(baud_rate);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
  if (!SetCommState(port, &dcb)) return false;
  DCB now{};
  now.DCBlength = sizeof now;
  return GetCommState(port, &now) && now.BaudRate == static_cast<DWORD>(baud_rate);
}

bool LessIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
}

// The input queue, or -1 when the port cannot be asked. Also clears a pending line error.
int QueuedBytes(HANDLE port) {
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(port, &errors, &status)) return -1;
  return static_cast<int>(std::min<DWORD>(status.cbInQue, 0x7FFFFFFF));
}

// The wait for a received character by looking at the input queue, until timeout_ms has passed.
bool WaitForQueuedBytes(HANDLE port, int timeout_ms) {
  const auto deadline = CurrentClock().Now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const int waiting = QueuedBytes(port);
    if (waiting > 0) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CurrentClock().Now());
    if (left.count() <= 0) return false;
    if (waiting < 0) {
      // A port that cannot be asked stays so: wait out the time-out, so the caller's loop does not
      // spin while it notices.
      CurrentClock().SleepMs(left.count());
      return false;
    }
    CurrentClock().SleepMs(std::min<int64_t>(left.count(), kQueuePollMs));
  }
}

}  // namespace

void SetCommWriteFileForTesting(WriteFileFunction function) {
  write_file = function != nullptr ? function : WriteFile;
}

void SetCommReadFileForTesting(ReadFileFunction function) {
  read_file = function != nullptr ? function : ReadFile;
}

void SetCommWaitEventForTesting(WaitCommEventFunction function) {
  wait_comm_event = function != nullptr ? function : WaitCommEvent;
}

int CommLostOperations() { return Lost().Count(); }

int CommLastOpenError() { return last_open_error; }

// A port that another program holds is refused with "access denied" on Windows.
OpenFailure ClassifyOpenError(int system_error) {
  switch (static_cast<DWORD>(system_error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return OpenFailure::kAbsent;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return OpenFailure::kBusy;
    default:
      return OpenFailure::kOther;
  }
}

// Windows drivers take rates of their own choosing (most USB adapters any rate); only the open
// port could tell, so every positive rate passes here.
bool CommBaudRateSupported(int baud_rate) { return baud_rate > 0; }

std::vector<int> CommSupportedBaudRates() { return {}; }

uint8_t CommOpen(PortHandle& handle, const WideText& port_name, int baud_rate) {
  if (handle != 0) return kCommAlreadyOpen;
  // A port is a device name (COM3): a name with a folder or a drive in it ("C:\x", "..\x")
  // would open a file through the device namespace, so it is refused before anything is opened.
  if (port_name.find_first_of(u"\\/:") != WideText::npos) {
    last_open_error = ERROR_BAD_PATHNAME;
    return kCommBufferFailed;
  }
  const WideText path = u"\\\\.\\" + port_name;
  HANDLE port = CreateFileW(AsWide(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    last_open_error = static_cast<int>(GetLastError());  // 2 absent, 5 held by another program
    return kCommOpenFailed;
  }
  // Only a character device can be a serial port (a disk file or a pipe reached by its name is
  // not); it is closed again as the queue sizes a non-serial device refuses would close it.
  if (GetFileType(port) != FILE_TYPE_CHAR) {
    last_open_error = ERROR_INVALID_FUNCTION;
    CloseHandle(port);
    return kCommBufferFailed;
  }
  if (!SetupComm(port, kQueueSize, kQueueSize)) {
    last_open_error = static_cast<int>(GetLastError());
    CloseHandle(port);
    return kCommBufferFailed;
  }
  last_open_error = 0;
  handle = ToHandle(port);
  ApplyLineSettings(port, baud_rate);
  COMMTIMEOUTS timeouts{};
  if (GetCommTimeouts(port, &timeouts)) {
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier = kWriteMsPerByte;
    timeouts.WriteTotalTimeoutConstant = kWriteMsConstant;
    SetCommTimeouts(port, &timeouts);
  }
  SetCommMask(port, EV_RXCHAR);
  // A port starts with empty queues: what another program left unsent, or what the display sent
  // while the port was closed (a late block request), is no part of the next exchange.
  PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
  QueuedBytes(port);  // and no line error left pending either
  TracePortOpened(handle, port_name, baud_rate);
  return kCommOpened;
}

void CommClose(PortHandle handle) {
  if (handle == 0) return;
  ReleaseHeldTraceLines();  // the port's bytes end here: nothing more will complete a secret
  TracePortClosed(handle);
  Lost().Closed(ToNative(handle));
  CloseHandle(ToNative(handle));
}

void CommSetBaudRate(PortHandle handle, int baud_rate) { CommTrySetBaudRate(handle, baud_rate); }

bool CommTrySetBaudRate(PortHandle handle, int baud_rate) {
  if (handle == 0 || GivenUp(ToNative(handle))) return false;
  const bool taken = ApplyLineSettings(ToNative(handle), baud_rate);
  TracePortRate(handle, baud_rate);
  return taken;
}

namespace {

bool WriteAll(PortHandle handle, const ByteString& data, WideText& message) {
  const HANDLE port = ToNative(handle);
  if (handle != 0 && GivenUp(port)) {
    message = NumberedMessage(1, ERROR_IO_DEVICE);
    return false;
  }
  // Its own event per write, created signalled; the bytes are the operation's own copy.
  auto operation = std::make_unique<Operation>(true);
  if (operation->event == nullptr) {
    message = NumberedMessage(1, GetLastError());
    return false;
  }
  operation->bytes.assign(data.begin(), data.end());
  const DWORD size = static_cast<DWORD>(data.size());
  DWORD written = 0;
  // A write the driver's time-out ended early completes without an error: the count tells.
  if (write_file.load()(port, operation->bytes.data(), size, &written, &operation->overlapped)) {
    const bool whole = written == size;
    message = whole ? WideText(u"OK") : NumberedMessage(1, ERROR_TIMEOUT);
    return whole;
  }
  const DWORD error = GetLastError();
  message = NumberedMessage(1, error);
  if (error != ERROR_IO_PENDING) return false;
  message = NumberedMessage(2, ERROR_IO_PENDING);
  // The driver ends the write by its own time-out; the bound here only guards against one that
  // never does.
  const DWORD bound = kWriteMsPerByte * size + kWriteMsConstant + kWriteGraceMs;
  DWORD failure = 0;
  if (FinishOverlapped(port, operation, bound, written, failure)) {
    const bool whole = written == size;
    message = whole ? WideText(u"OK") : NumberedMessage(3, ERROR_TIMEOUT);
    return whole;
  }
  message = NumberedMessage(3, failure == WAIT_TIMEOUT ? ERROR_TIMEOUT : failure);
  return false;
}

}  // namespace

bool CommWrite(PortHandle handle, const ByteString& data, WideText& message) {
  const bool ok = WriteAll(handle, data, message);
  TraceLineWrite(ok, data, message);
  return ok;
}

bool CommRead(PortHandle handle, ByteString& data, WideText& message) {
  data.clear();
  message = kReadFailed;
  const HANDLE port = ToNative(handle);
  if (handle != 0 && GivenUp(port)) return false;
  SetCommMask(port, EV_RXCHAR);
  const int waiting = QueuedBytes(port);
  // Nothing waiting reads nothing; the zero-length read is not issued at all, since Wine leaves
  // one pending instead of completing it.
  if (waiting <= 0) return false;
  const DWORD wanted = static_cast<DWORD>(std::min<int>(waiting, kReadBufferSize));
  // The read gets an event of its own: the port handle, which would signal its end otherwise, is
  // signalled by the end of the receive thread's wait as well, so waiting on the handle could end
  // at that wait's completion instead of the read's.
  auto operation = std::make_unique<Operation>(false);
  if (operation->event == nullptr) return false;
  operation->bytes.resize(wanted);
  DWORD read = 0;
  if (!read_file.load()(port, operation->bytes.data(), wanted, &read, &operation->overlapped)) {
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return false;
    if (!FinishOverlapped(port, operation, kReadCompletionMs, read, error)) return false;
  }
  if (read == 0) return false;
  data.assign(operation->bytes.data(), read);
  TraceLineBytes(LineTraceKind::kReceived, data);
  message = u"OK";
  return true;
}

bool ListSerialPorts(std::vector<WideText>& list, WideText& message) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    message = kListFailed;
    return false;
  }
  std::vector<std::wstring> names;
  LSTATUS status = ERROR_SUCCESS;
  for (DWORD index = 0;; ++index) {
    wchar_t value_name[kRegistryBufferChars];
    DWORD name_length = kRegistryBufferChars;
    wchar_t value_data[kRegistryDataBytes / sizeof(wchar_t)] = {};
    DWORD data_size = kRegistryDataBytes;
    DWORD type = 0;
    status = RegEnumValueW(key, index, value_name, &name_length, nullptr, &type,
                           reinterpret_cast<BYTE*>(value_data), &data_size);
    if (status != ERROR_SUCCESS) break;
    // The port name up to its terminating zero (the data need not carry one).
    const size_t chars = data_size / sizeof(wchar_t);
    names.emplace_back(value_data, std::find(value_data, value_data + chars, L'\0'));
  }
  RegCloseKey(key);
  if (status != ERROR_NO_MORE_ITEMS) {  // 234, a name longer than the data buffer, among others
    message = kListFailed;
    return false;
  }
  std::sort(names.begin(), names.end(), LessIgnoringCase);
  list.clear();
  for (const auto& name : names) list.emplace_back(name.begin(), name.end());
  message = u"OK";
  return true;
}

int CommBytesWaiting(PortHandle handle) {
  if (handle == 0 || GivenUp(ToNative(handle))) return -1;
  return QueuedBytes(ToNative(handle));
}

bool CommWaitReceive(PortHandle handle, int timeout_ms) {
  timeout_ms = std::max(timeout_ms, 0);
  const HANDLE port = ToNative(handle);
  // A port given up waits out the time-out, so the caller's loop does not spin while it notices.
  if (handle == 0 || GivenUp(port)) {
    CurrentClock().SleepMs(timeout_ms);
    return false;
  }
  // The wait's own event and overlapped record, shared with no read or write.
  auto operation = std::make_unique<Operation>(false);
  if (operation->event == nullptr) {
    CurrentClock().SleepMs(timeout_ms);
    return false;
  }
  if (wait_comm_event.load()(port, &operation->events, &operation->overlapped)) {
    return (operation->events & EV_RXCHAR) != 0;
  }
  DWORD error = GetLastError();
  if (error == ERROR_IO_PENDING) {
    DWORD unused = 0;
    if (FinishOverlapped(port, operation, static_cast<DWORD>(timeout_ms), unused, error)) {
      // A mask of 0: the event mask was set again (CommRead does so) while this wait ran.
      return (operation->events & EV_RXCHAR) != 0;
    }
    if (error == WAIT_TIMEOUT) return false;
  }
  // The wait itself failed. Wine cannot wait for serial events on a pseudo-terminal (the wait ends
  // at once, cancelled), so the input queue decides; a closed port fails that as well.
  return WaitForQueuedBytes(port, timeout_ms);
}

// WaitCommEvent's EV_RXCHAR already reports characters received after the wait began.
PortArrivals::PortArrivals(PortHandle port) : port_(port) {}

PortArrivals::~PortArrivals() = default;

bool PortArrivals::Wait(int timeout_ms) { return CommWaitReceive(port_, timeout_ms); }

}  // namespace vistrel
