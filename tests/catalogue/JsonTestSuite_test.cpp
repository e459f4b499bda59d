// The reader's parse step against the parsing cases of JSONTestSuite (Nicolas Seriot, MIT
// licence, data/JSONTestSuite/LICENSE). The files' bytes go to the UTF-8 parse step as they
// stand, so the cases of invalid UTF-8 are judged by the parser itself; on the way from a settings
// file to the reader the bytes are first read as characters of the ANSI code page and are then
// always valid text.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "catalogue/DisplaySettings.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(VISTREL_TEST_DATA_DIR) / "JSONTestSuite" / "test_parsing";

// n_ cases that are valid JSON once the codes 0..32 are trimmed from both ends of the text.
const std::set<std::string> kValidAfterTrimming = {
    // A lone U+0000 after the value is one of the trimmed codes.
    "n_multidigit_number_then_00.json",
};

bool StartsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

TEST(JsonTestSuiteTest, ParseStepAgreesWithTheSuite) {
  ASSERT_TRUE(fs::is_directory(kCases)) << kCases;
  int y_count = 0;
  int n_count = 0;
  std::set<std::string> seen_exceptions;
  for (const fs::directory_entry& entry : fs::directory_iterator(kCases)) {
    const std::string name = entry.path().filename().string();
    const ByteString bytes = ReadFileBytes(entry.path().string());
    SCOPED_TRACE(name);
    if (StartsWith(name, "y_")) {
      ++y_count;
      EXPECT_NO_THROW(ParseSettingsJsonUtf8(bytes));
    } else if (StartsWith(name, "n_")) {
      ++n_count;
      if (kValidAfterTrimming.count(name) != 0) {
        seen_exceptions.insert(name);
        EXPECT_NO_THROW(ParseSettingsJsonUtf8(bytes));
      } else {
        EXPECT_THROW(ParseSettingsJsonUtf8(bytes), SettingsParseError);
      }
    } else {
      // i_ cases: either outcome, but a clean one.
      try {
        ParseSettingsJsonUtf8(bytes);
      } catch (const SettingsParseError&) {
      }
    }
  }
  EXPECT_GT(y_count, 90);
  EXPECT_GT(n_count, 180);
  EXPECT_EQ(seen_exceptions, kValidAfterTrimming);
}

// Through the whole reader, a valid text is read when its top level is an object and is
// refused with the not-an-object error otherwise.
TEST(JsonTestSuiteTest, ValidCasesReadOrRefuseNonObjects) {
  for (const fs::directory_entry& entry : fs::directory_iterator(kCases)) {
    const std::string name = entry.path().filename().string();
    if (!StartsWith(name, "y_")) continue;
    SCOPED_TRACE(name);
    const ByteString bytes = ReadFileBytes(entry.path().string());
    size_t first = bytes.find_first_not_of(" \t\r\n");
    const bool is_object = first != std::string::npos && bytes[first] == '{';
    TDisplayInfo record;
    if (is_object) {
      EXPECT_NO_THROW(ReadSettingsJson(Utf8ToWide(bytes), record, 1252));
    } else {
      EXPECT_THROW(ReadSettingsJson(Utf8ToWide(bytes), record, 1252), SettingsValueError);
    }
  }
}

}  // namespace
}  // namespace vistrel
