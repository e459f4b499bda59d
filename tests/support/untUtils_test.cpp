/*
 * Checks the helpers for padding, file versions, default values, file and stream reading, random
 * text and message boxes, mostly against literal results. The file tests work on real paths in a
 * TempDir, which lives as long as the test body. The message box tests hand ShowMessageBox a
 * presenter through SetMessageBoxPresenter, a setting that outlasts the call, so a test that
 * installs a local presenter has to take it out again before that object dies.
 */
#include "support/untUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace vistrel {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A temporary folder of its own for each test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // The process id keeps test programs running side by side apart, the counter keeps folders
    // within one process apart: process 4711 gets vistrel-utils-4711-0, then vistrel-utils-4711-1.
    // The counter is a plain int, so create these objects from one thread at a time.
    path_ = fs::temp_directory_path() /
            ("vistrel-utils-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // With an error code remove_all reports failure instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string Write(const std::string& name, const ByteString& bytes) const {
    const fs::path file = path_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the path is returned. Binary mode keeps line ends unchanged.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  fs::path path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

TEST(PadTest, PadRightNeverCuts) {
  EXPECT_EQ(PadRight(u"ABC", 5, u'x'), u"ABCxx");
  EXPECT_EQ(PadRight(u"ABC", 3, u'x'), u"ABC");
  // The width is a minimum: 25 characters asked to fill 20 come back whole.
  const WideText long_text(25, u'L');
  EXPECT_EQ(PadRight(long_text, 20, u' '), long_text);
  EXPECT_EQ(PadRight(u"", 2, u' '), u"  ");
  EXPECT_EQ(PadRight(u"A", -5, u' '), u"A");
}

TEST(PadTest, PadRightBytesFillsAFrameBlock) {
  // 3 bytes and 253 fillers make 256. The zeros are built by count because a plain literal would
  // end at its first zero.
  EXPECT_EQ(PadRightBytes("ABC", 256, '\0'), "ABC" + ByteString(253, '\0'));
  EXPECT_EQ(PadRightBytes(ByteString(300, 'x'), 256, '\0').size(), 300u);
  EXPECT_EQ(PadRightBytes("", 2, '\xFF'), "\xFF\xFF"s);
}

TEST(PadTest, PrependCharsCentresWithPadRight) {
  EXPECT_EQ(PrependChars(u"abc", 2, u'-'), u"--abc");
  EXPECT_EQ(PrependChars(u"abc", 0, u'-'), u"abc");
  // A negative count adds nothing. Centring a text of 32 characters in 20 columns gives (20 - 32)
  // / 2 = -6, so callers need no check of their own.
  EXPECT_EQ(PrependChars(u"abc", -6, u'-'), u"abc");
  // Centring "Done" in 20 columns: (20 - 4) div 2 blanks before, padded to 20.
  EXPECT_EQ(PadRight(PrependChars(u"Done", (20 - 4) / 2, u' '), 20, u' '), u"        Done        ");
}

TEST(FileVersionTest, OwnExecutableCarriesTheBuildVersion) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  FileVersionInfo info;
  // Fatal on failure, since the expected text below is built from this record: major 2 and minor 5
  // must read "2.5".
  ASSERT_TRUE(ReadFileVersion(self, info));
  EXPECT_EQ(FileVersionText(self),
            Utf8ToWide(std::to_string(info.major) + "." + std::to_string(info.minor)));
  EXPECT_FALSE(FileVersionText(self).empty());
}

TEST(FileVersionTest, OtherFilesHaveNoVersion) {
  TempDir dir;
  const std::string plain = dir.Write("plain.bin", "MZ");
  FileVersionInfo info;
  // Set to something other than 0 so that the check after the call proves the failed read wrote to
  // the record.
  info.major = 9;
  EXPECT_FALSE(ReadFileVersion(plain, info));
  EXPECT_EQ(info.major, 0);  // the record is cleared
  EXPECT_EQ(FileVersionText(plain), u"");
  EXPECT_EQ(FileVersionText((dir.path() / "missing").string()), u"");
  EXPECT_EQ(FileVersionText(""), u"");
  // The caption is "Vistrel v" followed by the text: it ends in v for such a file.
  EXPECT_EQ(u"Vistrel v" + FileVersionText(plain), u"Vistrel v");
}

TEST(ValueOrDefaultTest, NullAndBlankBytesTakeTheDefault) {
  const Variant zero = ByteString("0");
  struct Case {
    Variant value;
    Variant expected;
  };
  // The s suffix keeps a zero byte inside a literal; without it "\0" would be an empty string and
  // repeat the second case.
  const Case cases[] = {
      {Variant{}, zero},
      {ByteString(""), zero},
      {ByteString(" \t\r\n"), zero},
      {ByteString("\x01\x20\x1F"s), zero},  // codes 0 to 32 are blank
      {ByteString("\0"s), zero},
      {ByteString(" 9600 "), ByteString(" 9600 ")},  // kept as it is, not trimmed
      {ByteString("\x7F"), ByteString("\x7F")},      // 127 is not blank
      {WideText(u""), WideText(u"")},                // a wide text comes back even empty
      {WideText(u"  "), WideText(u"  ")},
      {WideText(u"115200"), WideText(u"115200")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValueOrDefault(c.value, zero), c.expected) << c.value.index();
  }
  // The default is handed back as it is, even when it is null itself.
  EXPECT_EQ(ValueOrDefault(Variant{}, Variant{}), Variant{});
}

TEST(ReadFileBytesTest, WholeFileWithEveryByteValue) {
  TempDir dir;
  ByteString all;
  // 1000 rounds of 256 values make 256000 bytes, so the content has zeros and line ends throughout
  // and is too long for one small buffer.
  for (int round = 0; round < 1000; ++round) {
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(ReadFileBytes(dir.Write("all.bin", all)), all);
  EXPECT_EQ(ReadFileBytes(dir.Write("empty.bin", "")), "");
}

TEST(ReadFileBytesTest, UnreadableGivesEmptyWithoutError) {
  TempDir dir;
  EXPECT_EQ(ReadFileBytes((dir.path() / "missing.bin").string()), "");
  EXPECT_EQ(ReadFileBytes(dir.path().string()), "");  // a directory
  EXPECT_EQ(ReadFileBytes(""), "");
  const std::string locked = dir.Write("locked.bin", "secret");
  // Deleting a file depends on the rights of its folder, so TempDir can still remove this one.
  fs::permissions(locked, fs::perms::none);
  if (::geteuid() != 0) {  // root reads it all the same
    EXPECT_EQ(ReadFileBytes(locked), "");
  }
  // A FIFO would block a reader; it is not a regular file and reads as empty.
  const std::string fifo = (dir.path() / "fifo").string();
  // Fatal on failure: without the FIFO the next check would only see a missing path, which reads
  // as empty too.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadFileBytes(fifo), "");
}

TEST(StreamToBytesTest, WholeStreamFromTheStart) {
  EXPECT_EQ(StreamToBytes(nullptr), "");
  const ByteString data = "\x00\x01\xFFstream"s;
  std::istringstream stream(data);
  char first;
  stream.get(first);  // the position is not at the start: the copy still starts at 0
  EXPECT_EQ(StreamToBytes(&stream), data);
  std::istringstream empty("");
  EXPECT_EQ(StreamToBytes(&empty), "");
}

TEST(StreamToBytesTest, BrokenStreamGivesEmpty) {
  std::istringstream stream("abc");
  // The three characters are still in the buffer, but badbit makes every read fail; the result is
  // empty, not a partial text.
  stream.setstate(std::ios::badbit);
  EXPECT_EQ(StreamToBytes(&stream), "");
}

TEST(RandomTextTest, DrawsOnlyFromTheSelectedGroups) {
  struct Case {
    bool upper, lower, digits;
    const char* alphabet;
  };
  const Case cases[] = {
      {true, false, false, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {false, true, false, "abcdefghijklmnopqrstuvwxyz"},
      {false, false, true, "0123456789"},
      {true, true, true, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
      {false, true, true, "abcdefghijklmnopqrstuvwxyz0123456789"},
  };
  for (const auto& c : cases) {
    const ByteString text = RandomText(4000, c.upper, c.lower, c.digits);
    ASSERT_EQ(text.size(), 4000u);
    const std::string alphabet = c.alphabet;
    // Only the alphabet's characters, and with 4000 draws every one of them appears.
    EXPECT_EQ(text.find_first_not_of(alphabet), std::string::npos) << alphabet;
    // The check above allows no foreign character, so an equal number of distinct characters means
    // the two sets are the same.
    EXPECT_EQ(std::set<char>(text.begin(), text.end()).size(), alphabet.size()) << alphabet;
  }
}

TEST(RandomTextTest, EmptyWhenNothingToDraw) {
  EXPECT_EQ(RandomText(16, false, false, false), "");
  EXPECT_EQ(RandomText(0, true, true, true), "");
  EXPECT_EQ(RandomText(-3, true, true, true), "");
}

TEST(RandomTextTest, EachCallIsAFreshText) {
  std::set<ByteString> seen;
  // The set drops duplicates, so 50 entries mean 50 different texts. With 62 characters in 16
  // places a chance repeat is out of the question.
  for (int i = 0; i < 50; ++i) seen.insert(RandomText(16, true, true, true));
  EXPECT_EQ(seen.size(), 50u);
}

TEST(RandomTextTest, RoughlyUniform) {
  // 62 * 1000 draws; each character's count stays far inside a loose band around 1000.
  const ByteString text = RandomText(62000, true, true, true);
  std::vector<int> counts(256, 0);
  for (unsigned char c : text) ++counts[c];
  // The samples sit at both ends of each group, where a wrong index range would show first. The
  // standard deviation is about 31, so the band of 200 either way is over six of them.
  for (char c : "ABCXYZabcxyz0189"s) {
    EXPECT_GT(counts[static_cast<unsigned char>(c)], 800) << c;
    EXPECT_LT(counts[static_cast<unsigned char>(c)], 1200) << c;
  }
}

TEST(RandomTextTest, ThreadsDrawDifferentTexts) {
  ByteString a, b;
  // Each thread writes only its own string, and both are joined before the comparison. Generators
  // seeded alike in each thread would give equal texts here.
  std::thread ta([&] { a = RandomText(32, true, true, true); });
  std::thread tb([&] { b = RandomText(32, true, true, true); });
  ta.join();
  tb.join();
  EXPECT_NE(a, b);
}

class RecordingPresenter : public MessageBoxPresenter {
 public:
  explicit RecordingPresenter(int answer) : answer_(answer) {}
  int Show(const WideText& text, const WideText& caption, unsigned flags) override {
    // Copies are kept because the references need not outlive the call, while the test reads the
    // fields afterwards.
    text_ = text;
    caption_ = caption;
    flags_ = flags;
    return answer_;
  }
  WideText text_, caption_;
  unsigned flags_ = 0;

 private:
  int answer_;
};

TEST(ShowMessageBoxTest, PresenterGetsTextTitleAndFlags) {
  for (int answer : {kAnswerYes, kAnswerNo}) {
    RecordingPresenter presenter(answer);
    SetMessageBoxPresenter(&presenter);
    EXPECT_EQ(ShowMessageBox(u"Save?", kBoxYesNo | kBoxIconQuestion), answer);
    // Taken out before the presenter leaves scope at the end of this round; a later message box
    // would otherwise call a dead object. The checks are non-fatal, so a mismatch above cannot
    // skip this line.
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(presenter.text_, u"Save?");
    EXPECT_EQ(presenter.caption_, u"Vistrel");
    EXPECT_EQ(presenter.flags_, kBoxYesNo | kBoxIconQuestion);
  }
}

TEST(ShowMessageBoxTest, WithoutPresenterWritesToStandardError) {
  SetMessageBoxPresenter(nullptr);
  ::testing::internal::CaptureStderr();
  const int answer = ShowMessageBox(u"Done!", kBoxIconInformation);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, kAnswerOk);
  EXPECT_NE(written.find("Vistrel"), std::string::npos);
  EXPECT_NE(written.find("Done!"), std::string::npos);
}

}  // namespace
}  // namespace vistrel
