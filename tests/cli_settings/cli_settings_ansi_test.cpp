// The settings commands of the built command-line tool under the ANSI code pages a system may
// have, UTF-8 and a code page nothing converts with among them: the defaults, a file shown, and a
// file written from it with the same bytes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/DisplaySettings.h"
#include "cli/CliRunner.h"
#include "cli_settings/AnsiPageCases.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel::testing {

void PrintTo(const AnsiPageCase& c, std::ostream* os) { *os << c.label; }

namespace {

using clitest::CliRun;
using clitest::RunCli;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

class AnsiFolder {
 public:
  AnsiFolder() {
    char name[] = "/tmp/vistrel-cli-ansi-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~AnsiFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

class CliAnsiPageTest : public ::testing::TestWithParam<AnsiPageCase> {
 protected:
  std::string Env() const {
    return std::string("LANG=en_US.UTF-8 VISTREL_ANSI_CODEPAGE=") + GetParam().ansi_code_page;
  }
};

TEST_P(CliAnsiPageTest, DefaultShowAndWriteKeepEveryByte) {
  const AnsiPageCase& c = GetParam();
  AnsiFolder folder;

  const CliRun defaults = RunCli({"settings", "default"}, Env());
  EXPECT_EQ(defaults.exit_code, 0) << defaults.err;
  EXPECT_EQ(defaults.out, WideToUtf8(DefaultSettingsJson()) + "\n");
  EXPECT_EQ(defaults.err, "");

  // Lines as long as the display's: 20 and 60 characters.
  const std::string shown_padding(20 - Utf8ToWide(c.shown).size(), ' ');
  const std::string line1 = c.line_bytes + shown_padding;
  const std::string line2(60, '*');
  const std::string file = folder.File("in.ini");
  const std::string content = SettingsFileBytes(4, 0, c.display_code_page, 255, line1, line2, 5);
  std::ofstream(file, std::ios::binary) << content;

  const CliRun show = RunCli({"settings", "show", file}, Env());
  EXPECT_EQ(show.exit_code, 0) << show.err;
  EXPECT_THAT(show.out,
              HasSubstr("wel_mess1: \"" + std::string(c.shown) + shown_padding + "\" (" +
                        std::to_string(line1.size()) + " bytes: " + BytesToHex(line1) + ")\n"));
  EXPECT_THAT(show.out, HasSubstr("wel_mess2: \"" + line2 + "\" (60 bytes: "));
  EXPECT_EQ(show.err, "");

  const CliRun write = RunCli({"settings", "write", folder.File("out.ini"), "--from", file}, Env());
  EXPECT_EQ(write.exit_code, 0) << write.err;
  EXPECT_EQ(ReadFileBytes(folder.File("out.ini")), content);
  EXPECT_EQ(write.err, "");
}

INSTANTIATE_TEST_SUITE_P(AnsiPages, CliAnsiPageTest, ::testing::ValuesIn(AnsiPageCases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vistrel::testing
