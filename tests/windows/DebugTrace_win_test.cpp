// The protocol trace on Windows: each non-empty line reaches the debugger output and the sink.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/TransferFrames.h"
#include "support/DebugTrace.h"
#include "support/LineTrace.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel {
namespace {

class DebugTraceTest : public testing::Test {
 protected:
  void SetUp() override {
    SetTraceSink([this](const WideText& line) { lines_.push_back(line); });
  }
  void TearDown() override { SetTraceSink(nullptr); }
  std::vector<WideText> lines_;
};

TEST_F(DebugTraceTest, SinkSeesEachLineAndNothingForEmptyText) {
  DebugTrace(u"----> 02071A");
  DebugTrace(u"");
  DebugTrace(u"<---- 4143543D");
  EXPECT_EQ(lines_, (std::vector<WideText>{u"----> 02071A", u"<---- 4143543D"}));
}

TEST_F(DebugTraceTest, RemovedSinkSeesNothingMore) {
  SetTraceSink(nullptr);
  DebugTrace(u"----> 0C");
  EXPECT_TRUE(lines_.empty());
}

// A debugger-output listener: the shared buffer and the two events through which the system hands
// each OutputDebugString line to a viewer when no debugger is attached.
class DebugOutputListener {
 public:
  DebugOutputListener() {
    buffer_ready_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    data_ready_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize,
                                  L"DBWIN_BUFFER");
    if (mapping_ != nullptr) view_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, kSize);
  }
  ~DebugOutputListener() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    for (HANDLE handle : {mapping_, data_ready_, buffer_ready_}) {
      if (handle != nullptr) CloseHandle(handle);
    }
  }
  DebugOutputListener(const DebugOutputListener&) = delete;
  DebugOutputListener& operator=(const DebugOutputListener&) = delete;

  bool Ready() const { return buffer_ready_ && data_ready_ && view_; }
  void Arm() { SetEvent(buffer_ready_); }
  // The next line of this process, or empty when none comes within timeout_ms.
  std::string NextLine(DWORD timeout_ms) {
    if (WaitForSingleObject(data_ready_, timeout_ms) != WAIT_OBJECT_0) return {};
    const auto* bytes = static_cast<const char*>(view_);
    DWORD process = 0;
    std::memcpy(&process, bytes, sizeof process);
    const char* text = bytes + sizeof process;
    return std::string(text, strnlen(text, kSize - sizeof process));
  }

 private:
  static constexpr DWORD kSize = 4096;
  HANDLE buffer_ready_ = nullptr;
  HANDLE data_ready_ = nullptr;
  HANDLE mapping_ = nullptr;
  void* view_ = nullptr;
};

TEST(DebugOutputTest, EachLineReachesTheDebuggerOutput) {
  DebugOutputListener listener;
  ASSERT_TRUE(listener.Ready()) << "error " << GetLastError();
  listener.Arm();
  DebugTrace(u"----> 020713");
  EXPECT_EQ(listener.NextLine(2000), "----> 020713");
  listener.Arm();
  DebugTrace(u"");  // nothing for an empty text
  EXPECT_EQ(listener.NextLine(200), "");
}

// The debugger output gets the frames masked by their bytes, a key in a file across two block
// frames in both. A listener thread takes the lines as they come (the system hands on one line at
// a time, each once the listener is ready for it).
TEST(DebugOutputTest, AKeyAcrossTwoBlockFramesIsMaskedInTheDebuggerOutput) {
  const ByteString key(Config().key_a.view());
  ASSERT_EQ(key.size(), 16u);
  ByteString file(512, '\0');
  file.replace(248, key.size(), key);
  const ByteString frame0 = BuildBlockFrame(ByteString(4, '\0'), file.substr(0, 256));
  const ByteString frame1 = BuildBlockFrame(ByteString("\0\0\0\1", 4), file.substr(256));
  DebugOutputListener listener;
  ASSERT_TRUE(listener.Ready()) << "error " << GetLastError();
  std::mutex mutex;
  std::vector<std::string> lines;
  std::thread reader([&] {
    for (int i = 0; i < 2; ++i) {
      listener.Arm();
      const std::string line = listener.NextLine(5000);
      if (line.empty()) return;
      std::lock_guard lock(mutex);
      lines.push_back(line);
    }
  });
  DebugTraceFrame("----> ", true, frame0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    std::lock_guard lock(mutex);
    EXPECT_TRUE(lines.empty());  // its end may begin a key: it waits for the next frame
  }
  DebugTraceFrame("----> ", true, frame1);
  reader.join();
  // The debugger output takes lines of up to 4 KiB: a block frame's line is whole.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "----> " + BytesToHex(frame0.substr(0, 16 + 248)) + std::string(16, '*') +
                           BytesToHex(frame0.substr(16 + 256)),
                       "----> " + BytesToHex(frame1.substr(0, 16)) + std::string(16, '*') +
                           BytesToHex(frame1.substr(16 + 8))}));
}

}  // namespace
}  // namespace vistrel
