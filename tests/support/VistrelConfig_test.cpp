#include "support/VistrelConfig.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ScopedEnv.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

// Runs each test with a private user folder and none of the VISTREL_ variables, and reloads the
// configuration afterwards so that later tests see the ordinary one again.
class VistrelConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders;
    // clearing the folder first removes what an aborted run with the same id left behind.
    home_ = fs::temp_directory_path() / ("vistrel-config-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    env_ = std::make_unique<ScopedEnv>();
    env_->Set("XDG_CONFIG_HOME", (home_ / "xdg").string());
    // HOME is redirected as well, so that the test that unsets XDG_CONFIG_HOME falls back to this
    // folder and not to the real user's settings.
    env_->Set("HOME", home_.string());
    for (const char* name :
         {"VISTREL_KEY_A", "VISTREL_KEY_B", "VISTREL_IV", "VISTREL_SERVICE_CODE"}) {
      // nullopt unsets the variable, so values from the developer's own shell cannot override the
      // files under test.
      env_->Set(name, std::nullopt);
    }
  }
  // The order matters: the environment is restored before the reload, which reads it. The other
  // way round, the cache would carry this test's values into later tests.
  void TearDown() override {
    env_.reset();
    ReloadConfig();
    fs::remove_all(home_);
  }
  // Creates the missing folders first, because a stream does not. Binary mode keeps \r\n and
  // byte-order marks as given, and the temporary stream is closed at the end of the statement, so
  // the text is on disk before the next reload.
  void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void WriteUserFile(const std::string& text) {
    WriteFile(home_ / "xdg/vistrel/vistrel.ini", text);
  }

  fs::path home_;
  std::unique_ptr<ScopedEnv> env_;
};

TEST_F(VistrelConfigTest, ShippedFileAloneGivesWellFormedSettings) {
  ASSERT_TRUE(fs::is_regular_file(DefaultConfigPath())) << DefaultConfigPath();
  ReloadConfig();
  const VistrelConfig& config = Config();
  EXPECT_EQ(CheckKeySetting("key_a", config.key_a.view()), u"");
  EXPECT_EQ(CheckKeySetting("key_b", config.key_b.view()), u"");
  EXPECT_EQ(CheckKeySetting("iv", config.iv.view()), u"");
  EXPECT_EQ(config.service_code, "5290373");
  EXPECT_FALSE(config.fast_transfer);
}

TEST_F(VistrelConfigTest, FastTransferOnlyForOne) {
  // Each round truncates and rewrites the same user file, so only one value is in force at a time.
  // Anything but "1" counts as off, even "yes".
  for (const auto& [value, fast] : {std::pair{"1", true}, {"0", false}, {"yes", false}}) {
    WriteUserFile(std::string("[vistrel]\nfast_transfer=") + value + "\n");
    ReloadConfig();
    EXPECT_EQ(Config().fast_transfer, fast) << value;
  }
}

TEST_F(VistrelConfigTest, UserFileOverridesOnlyWhatItNames) {
  ReloadConfig();
  const ByteString shipped_key_b(Config().key_b.view());
  const ByteString shipped_iv(Config().iv.view());
  WriteUserFile(
      "; a comment\r\n"
      "# another = comment\r\n"
      "key_a=outside-section-xx\r\n"
      "[other]\r\n"
      "key_b = other-section-xxx\r\n"
      "[vistrel]\r\n"
      "  key_a  =  UserKeyA-0123456  \r\n"
      "service_code=1234\r\n"
      "no equals sign here\r\n");
  ReloadConfig();
  const VistrelConfig& config = Config();
  EXPECT_EQ(config.key_a, "UserKeyA-0123456");
  EXPECT_EQ(config.key_b, shipped_key_b);
  EXPECT_EQ(config.iv, shipped_iv);
  EXPECT_EQ(config.service_code, "1234");
}

TEST_F(VistrelConfigTest, HomeConfigWhenXdgIsNotSet) {
  env_->Set("XDG_CONFIG_HOME", std::nullopt);
  WriteFile(home_ / ".config/vistrel/vistrel.ini", "[vistrel]\niv=HomeVector-00000\n");
  ReloadConfig();
  EXPECT_EQ(Config().iv, "HomeVector-00000");
}

TEST_F(VistrelConfigTest, EnvironmentWinsOverBothFiles) {
  WriteUserFile("[vistrel]\nkey_b=UserKeyB-0123456\nservice_code=1111\n");
  env_->Set("VISTREL_KEY_B", "EnvKeyB-01234567");
  env_->Set("VISTREL_SERVICE_CODE", "2222");
  env_->Set("VISTREL_KEY_A", "");  // empty: not set
  ReloadConfig();
  const VistrelConfig& config = Config();
  EXPECT_EQ(config.key_b, "EnvKeyB-01234567");
  EXPECT_EQ(config.service_code, "2222");
  EXPECT_EQ(CheckKeySetting("key_a", config.key_a.view()), u"");
}

TEST_F(VistrelConfigTest, EmptyServiceCodeFallsBackToTheBuiltInOne) {
  WriteUserFile("[vistrel]\nservice_code=\n");
  ReloadConfig();
  EXPECT_EQ(Config().service_code, "5290373");
}

TEST_F(VistrelConfigTest, CachedUntilReloaded) {
  ReloadConfig();
  const VistrelConfig& before = Config();
  const ByteString old_key(before.key_a.view());
  env_->Set("VISTREL_KEY_A", "EnvKeyA-01234567");
  EXPECT_EQ(Config().key_a, old_key);
  ReloadConfig();
  EXPECT_EQ(Config().key_a, "EnvKeyA-01234567");
  EXPECT_EQ(before.key_a, old_key);  // a reference taken earlier stays valid
}

// The order decides precedence, since a later file overrides an earlier one. The last path follows
// the XDG_CONFIG_HOME given in SetUp.
TEST_F(VistrelConfigTest, FilesAreReadShippedThenAdministratorsThenUsers) {
  const std::vector<fs::path> files = ConfigFilePaths();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], fs::path(DefaultConfigPath()));
  EXPECT_EQ(files[1], fs::path("/etc/vistrel/vistrel.ini"));
  EXPECT_EQ(files[2], home_ / "xdg/vistrel/vistrel.ini");
}

// A file that sets a key, the vector or the service code while other users may read it is named
// once in the warnings, by its path and never its values; a file without secrets, or one only its
// owner and the dialout group read, is not.
TEST_F(VistrelConfigTest, WarnsOfAFileOfSecretsOtherUsersMayRead) {
  const fs::path user_file = home_ / "xdg/vistrel/vistrel.ini";
  struct Case {
    const char* text;
    fs::perms perms;
    const char* group;  // nullptr: the group the file was made with
    const char* holds;  // what the warning says the file holds; nullptr: no warning
  };
  const Case cases[] = {
      {"[vistrel]\nkey_b=UserKeyB-0123456\n", fs::perms(0644), nullptr, "handshake keys"},
      {"[vistrel]\nIV=UserVector-0123\n", fs::perms(0664), nullptr, "handshake keys"},
      {"[vistrel]\nkey_b=UserKeyB-0123456\n", fs::perms(0600), nullptr, nullptr},
      {"[vistrel]\nkey_b=UserKeyB-0123456\n", fs::perms(0640), "dialout", nullptr},
      {"[vistrel]\nkey_b=UserKeyB-0123456\n", fs::perms(0640), "users", "handshake keys"},
      {"[vistrel]\nservice_code=1234\nfast_transfer=1\n", fs::perms(0644), nullptr,
       "the service code"},
      {"[vistrel]\nservice_code=1234\nkey_a=UserKeyA-0123456\n", fs::perms(0606), nullptr,
       "handshake keys and the service code"},
      {"[vistrel]\nservice_code=1234\n", fs::perms(0600), nullptr, nullptr},
      {"[vistrel]\nfast_transfer=1\n", fs::perms(0666), nullptr, nullptr},
      {"[other]\nkey_a=UserKeyA-0123456\n", fs::perms(0644), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.group != nullptr ? c.group : ""));
    WriteUserFile(c.text);
    fs::permissions(user_file, c.perms);
    if (c.group != nullptr) {
      const group* entry = ::getgrnam(c.group);
      if (entry == nullptr || ::chown(user_file.c_str(), ::geteuid(), entry->gr_gid) != 0) {
        continue;  // this machine has no such group, or this user may not give the file to it
      }
    }
    ReloadConfig();
    std::vector<WideText> warnings;  // of what the file holds (not of keys it ignores)
    for (const WideText& warning : Config().warnings) {
      if (warning.find(u" holds ") != WideText::npos) warnings.push_back(warning);
    }
    ASSERT_EQ(warnings.size(), c.holds != nullptr ? 1u : 0u);
    if (c.holds == nullptr) continue;
    const std::string warning = WideToUtf8(warnings.front());
    EXPECT_THAT(warning, ::testing::StartsWith("Warning: " + user_file.string() + " holds " +
                                               c.holds + " and is "));
    for (const char* value : {"UserKey", "UserVector", "1234"}) {
      EXPECT_EQ(warning.find(value), std::string::npos) << warning;
    }
  }
}

// A key that sets nothing is named, one warning each, and never its value: outside the [vistrel]
// section (before it, or in another), or not one the program knows. The keys that count still do.
TEST_F(VistrelConfigTest, KeysThatSetNothingAreWarnedOfByName) {
  WriteUserFile(
      "key_a=OutsideKey-012345\n"
      "[other]\n"
      "key_b = OtherKey-01234567\n"
      "[vistrel]\n"
      "key_c=TypoKey-012345678\n"
      "KEY_A=UserKeyA-0123456\n"
      "service-code=9999\n");
  fs::permissions(home_ / "xdg/vistrel/vistrel.ini", fs::perms(0600));
  ReloadConfig();
  EXPECT_EQ(Config().key_a, "UserKeyA-0123456");
  const std::string file = (home_ / "xdg/vistrel/vistrel.ini").string();
  const std::string outside =
      "\" is outside the [vistrel] section; it is ignored (settings belong under [vistrel]).";
  const std::string unknown =
      "\" is not one of vistrel's (key_a, key_b, iv, service_code, fast_transfer); it is "
      "ignored.";
  EXPECT_EQ(Config().warnings,
            (std::vector<WideText>{
                Utf8ToWide("Warning: " + file + ": the setting \"key_a" + outside),
                Utf8ToWide("Warning: " + file + ": the setting \"key_b" + outside),
                Utf8ToWide("Warning: " + file + ": the setting \"key_c" + unknown),
                Utf8ToWide("Warning: " + file + ": the setting \"service-code" + unknown)}));
}

// An editor that saves UTF-8 with a byte-order mark: the first line is read as it reads.
TEST_F(VistrelConfigTest, AByteOrderMarkIsSkipped) {
  WriteUserFile("\xEF\xBB\xBF[vistrel]\r\nkey_a=UserKeyA-0123456\r\nservice_code=8642\r\n");
  fs::permissions(home_ / "xdg/vistrel/vistrel.ini", fs::perms(0644));
  ReloadConfig();
  EXPECT_EQ(Config().key_a, "UserKeyA-0123456");
  EXPECT_EQ(Config().service_code, "8642");
  ASSERT_EQ(Config().warnings.size(), 1u);  // and its open mode is seen
  EXPECT_THAT(WideToUtf8(Config().warnings.front()), ::testing::HasSubstr("(mode 0644"));
}

// A FIFO in the file's place would keep the program waiting before it starts: it is named and
// left unread, and the other files still count.
TEST_F(VistrelConfigTest, ANameThatIsNotARegularFileIsSkippedWithAWarning) {
  const fs::path user_file = home_ / "xdg/vistrel/vistrel.ini";
  fs::create_directories(user_file.parent_path());
  // Mode 0600 leaves no ground for the warning about other readers, so exactly one warning is
  // expected.
  ASSERT_EQ(::mkfifo(user_file.c_str(), 0600), 0);
  // A value from a source read after the user file shows that loading went on past the FIFO.
  env_->Set("VISTREL_KEY_A", "EnvKeyA-01234567");
  ReloadConfig();
  EXPECT_EQ(Config().key_a, "EnvKeyA-01234567");
  EXPECT_EQ(
      Config().warnings,
      std::vector<WideText>{Utf8ToWide("Warning: " + user_file.string() +
                                       " is not a regular file (it is a FIFO); it is not read.")});
}

// The limit counts characters, not bytes: the last code is five bytes of UTF-8 but only three
// characters, so it is warned of, while the four of "5273" are enough.
TEST_F(VistrelConfigTest, AServiceCodeTooShortToMaskIsWarnedOf) {
  for (const auto& [code, warned] :
       {std::pair{"527", true}, {"5", true}, {"5273", false}, {"\xC3\xA9t\xC3\xA9", true}}) {
    env_->Set("VISTREL_SERVICE_CODE", code);
    ReloadConfig();
    SCOPED_TRACE(code);
    const std::vector<WideText>& warnings = Config().warnings;
    ASSERT_EQ(warnings.size(), warned ? 1u : 0u);
    if (!warned) continue;
    EXPECT_EQ(WideToUtf8(warnings.front()),
              "Warning: the service code is shorter than 4 characters; the line trace cannot "
              "mask it reliably (it is masked only where it stands alone).");
  }
}

// The accepted range runs from space (0x20) to tilde (0x7E), both included.
TEST(CheckKeySettingTest, SixteenPrintableAsciiCharacters) {
  EXPECT_EQ(CheckKeySetting("key_a", "0123456789abcdef"), u"");
  EXPECT_EQ(CheckKeySetting("iv", " !~~~~~~~~~~~~~~"), u"");
  // The last three are 16 bytes long, so only their content can reject them: DEL, a tab and a
  // two-byte UTF-8 letter.
  const ByteString bad[] = {"",
                            "short",
                            "0123456789abcdefX",
                            "0123456789abcde\x7F",
                            "0123456789abcde\t",
                            "0123456789abcd\xC3\xA9"};
  for (const auto& value : bad) {
    const WideText message = CheckKeySetting("key_b", value);
    EXPECT_NE(message.find(u"key_b"), WideText::npos) << value;
    EXPECT_NE(message.find(u"16"), WideText::npos) << value;
    // The message must not repeat the rejected secret. Empty text is left out, since it is found
    // in every string.
    if (!value.empty()) {
      EXPECT_EQ(message.find(Utf8ToWide(value)), WideText::npos) << value;
    }
  }
  EXPECT_NE(CheckKeySetting("key_a", "x").find(u"Handshake key A"), WideText::npos);
  EXPECT_NE(CheckKeySetting("iv", "x").find(u"VISTREL_IV"), WideText::npos);
}

}  // namespace
}  // namespace vistrel
