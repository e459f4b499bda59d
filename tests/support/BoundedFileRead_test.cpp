/*
 * Checks that ReadFileAtMost hands over a file whole up to a byte limit, and beyond it returns an
 * empty buffer with the true size still reported. Whatever is not a readable regular file gives
 * size 0. The fixture gives each test a directory of its own, removed afterwards.
 */
#include "support/BoundedFileRead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vistrel {
namespace {

namespace fs = std::filesystem;

class BoundedFileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("vistrel-bounded-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const ByteString& bytes) {
    const fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  fs::path dir_;
};

struct SizeCase {
  size_t size;
  BoundedRead outcome;
};

TEST_F(BoundedFileReadTest, AFileUpToTheLimitIsReadWholeOneByteMoreIsTooLarge) {
  constexpr uint64_t kLimit = 300000;  // more than one read's chunk
  for (const SizeCase& c :
       {SizeCase{0, BoundedRead::kRead}, SizeCase{1, BoundedRead::kRead},
        SizeCase{kLimit, BoundedRead::kRead}, SizeCase{kLimit + 1, BoundedRead::kTooLarge},
        SizeCase{3 * kLimit, BoundedRead::kTooLarge}}) {
    ByteString content(c.size, '\0');
    // The i / 256 term shifts each run of 256 bytes, since i * 31 alone repeats after 256: byte 0
    // is 0 and byte 256 is 1, so a misplaced chunk can show.
    for (size_t i = 0; i < c.size; ++i) content[i] = static_cast<char>(i * 31 + i / 256);
    const std::string path = Write("file.bin", content);
    // Starts non-empty to show that old content is replaced, or cleared when the file is too
    // large.
    ByteString bytes = "left over";
    uint64_t size = 0;
    EXPECT_EQ(ReadFileAtMost(path, kLimit, bytes, size), c.outcome) << c.size;
    EXPECT_EQ(size, c.size);
    EXPECT_TRUE(bytes == (c.outcome == BoundedRead::kRead ? content : ByteString())) << c.size;
  }
}

// A file of a gigabyte (sparse: it takes no disk) is refused by its size, unread.
TEST_F(BoundedFileReadTest, AHugeFileIsRefusedUnread) {
  const std::string path = Write("huge.bin", "");
  fs::resize_file(path, uint64_t{1} << 30);
  ByteString bytes;
  uint64_t size = 0;
  EXPECT_EQ(ReadFileAtMost(path, 770048, bytes, size), BoundedRead::kTooLarge);
  EXPECT_EQ(size, uint64_t{1} << 30);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(BoundedFileReadTest, WhatIsNoReadableRegularFileIsUnreadable) {
  // Opening a FIFO for reading normally blocks until a writer comes, so this case also shows that
  // the call returns.
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {(dir_ / "missing.bin").string(), dir_.string(), fifo,
                                  std::string("/dev/null"), std::string()}) {
    ByteString bytes;
    uint64_t size = 7;
    EXPECT_EQ(ReadFileAtMost(path, 1000, bytes, size), BoundedRead::kUnreadable) << path;
    EXPECT_EQ(size, 0u);
  }
}

}  // namespace
}  // namespace vistrel
