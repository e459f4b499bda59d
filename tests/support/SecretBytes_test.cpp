#include "support/SecretBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

namespace vistrel {
namespace {

// The VmFlags line of the mapping that holds the address, from /proc/self/smaps.
std::string FlagsOfMappingAt(const void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > 12) {
      inside = at >= begin && at < end;
    } else if (inside && line.starts_with("VmFlags:")) {
      return line;
    }
  }
  return {};
}

TEST(SecretBytesTest, GrowsMovesAndKeepsItsBytes) {
  SecretBytes secret("key-");
  secret.Append(std::string(5000, 'k'));  // beyond one page: moved into larger pages
  const size_t before = secret.size();
  std::memcpy(secret.Room(3), "end", 3);
  secret.Extend(3);
  EXPECT_EQ(secret.size(), before + 3);
  EXPECT_EQ(secret.view(), "key-" + std::string(5000, 'k') + "end");

  SecretBytes moved = std::move(secret);
  EXPECT_TRUE(secret.empty());  // NOLINT(bugprone-use-after-move): a moved-from secret is empty
  EXPECT_EQ(moved, "key-" + std::string(5000, 'k') + "end");
  moved = SecretBytes("other");
  EXPECT_EQ(moved, "other");
}

// The pages are marked to be left out of a core dump.
TEST(SecretBytesTest, ItsPagesAreLeftOutOfACoreDump) {
  const SecretBytes secret("VistrelKeyA-7Q2m");
  const std::string flags = FlagsOfMappingAt(secret.view().data());
  ASSERT_FALSE(flags.empty());
  EXPECT_NE((flags + " ").find(" dd "), std::string::npos) << flags;
}

TEST(SecretBytesTest, WipeZeroesACopy) {
  std::string copy = "5290373";
  const char* data = copy.data();  // a short string: its characters stay where they were
  Wipe(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(std::string(data, 7), std::string(7, '\0'));
}

}  // namespace
}  // namespace vistrel
