// The hint's words for the programs that hold a port, and the holder the system names for one a
// child process holds: by its lock (as every opener of this program takes it), or by the device
// among its open files (a program that holds it without a lock).

#include "serial/PortHolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "VirtualDisplayFixture.h"

namespace vistrel {
namespace {

TEST(PortHolderTest, TheHoldersAreNamedWithTheirProgramsEscaped) {
  EXPECT_EQ(PortHoldersText({{4711, "minicom"}}), "process 4711 (minicom)");
  EXPECT_EQ(PortHoldersText({{1, "screen"}, {22, ""}}), "processes 1 (screen), 22");
  EXPECT_EQ(PortHoldersText({{5, "a\x1b[2Jb"}}), "process 5 (a\\u001b[2Jb)");
}

class PortHolderChildTest : public ::testing::TestWithParam<bool> {};

TEST_P(PortHolderChildTest, TheChildHoldingThePortIsNamed) {
  const bool lock = GetParam();
  testing::TestDisplay display;
  ASSERT_TRUE(display.started()) << display.error();
  const std::string path = display->PortPath();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0 && (!lock || flock(fd, LOCK_EX | LOCK_NB) == 0)) (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char byte = 0;
  const bool holding = read(ready[0], &byte, 1) == 1;
  const std::vector<PortHolder> holders = PortHolders(Utf8ToWide(display->Name()));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_TRUE(holding);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, child);
  EXPECT_FALSE(holders[0].name.empty());
}

INSTANTIATE_TEST_SUITE_P(PortHolder, PortHolderChildTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ByItsLock" : "ByItsOpenFiles";
                         });

}  // namespace
}  // namespace vistrel
