// The advice after a failed open, chosen by the system's error and worded in each interface
// language: no permission, a port in use (by whom, where the system names the holders, their
// program names escaped), and nothing for an error the user cannot mend.

#include "serial/OpenFailureHint.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace vistrel {
namespace {

UiLanguage Chinese() { return UiLanguageOfCode("zh").value(); }

struct HintCase {
  const char* name;
  int open_error;
  bool chinese;
  const char* hint;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }

class OpenFailureHintTest : public ::testing::TestWithParam<HintCase> {};

// A port nobody holds: a busy error names no holder.
TEST_P(OpenFailureHintTest, TheErrorChoosesTheHint) {
  const HintCase& c = GetParam();
  EXPECT_EQ(OpenFailureHint(c.open_error, u"NO_SUCH_PORT_X",
                            c.chinese ? Chinese() : UiLanguage::kEnglish),
            c.hint);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, OpenFailureHintTest,
    ::testing::Values(
        HintCase{"NoPermission", EACCES, false,
                 "hint: no permission to open the serial port; add your user to the dialout group "
                 "(sudo usermod -aG dialout $USER) and log in again"},
        HintCase{"NoPermissionChinese", EACCES, true,
                 "提示：无权打开此串口；请将您的用户加入 dialout 组（sudo usermod -aG dialout "
                 "$USER），然后重新登录"},
        HintCase{"Busy", EBUSY, false, "hint: the serial port is in use by another program"},
        HintCase{"LockedChinese", EWOULDBLOCK, true, "提示：此串口正被另一个程序占用"},
        HintCase{"Absent", ENOENT, false, ""}, HintCase{"OtherError", EIO, false, ""},
        HintCase{"NoError", 0, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFailureHintTextTest, TheHoldersAreNamedInTheLanguageWithTheirNamesEscaped) {
  const OpenFailureCause held{OpenHindrance::kInUse, {{4711, "mini\x1b[2Jcom"}, {22, ""}}};
  EXPECT_EQ(OpenFailureHintText(held, UiLanguage::kEnglish),
            "hint: the serial port is in use by processes 4711 (mini\\u001b[2Jcom), 22");
  EXPECT_EQ(OpenFailureHintText(held, Chinese()),
            "提示：此串口正被 进程 4711 (mini\\u001b[2Jcom), 22 占用");
  EXPECT_EQ(OpenFailureHintText({OpenHindrance::kNone, {{4711, "minicom"}}}, UiLanguage::kEnglish),
            "");
}

}  // namespace
}  // namespace vistrel
