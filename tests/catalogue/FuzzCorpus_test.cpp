// The fuzzer's checked-in corpus through the reader, as in the fuzz target: every input ends in
// a read record or one of the reader's two errors.

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/DisplaySettings.h"
#include "support/untPublic.h"
#include "support/untUtils.h"

namespace vistrel {
namespace {

namespace fs = std::filesystem;

void ExpectCleanRead(const WideText& text) {
  TDisplayInfo record;
  try {
    ReadSettingsJson(text, record, 1252);
  } catch (const SettingsParseError&) {
  } catch (const SettingsValueError& error) {
    EXPECT_NE(std::string(error.what()), "");
  }
}

TEST(FuzzCorpusTest, EveryInputEndsCleanly) {
  const fs::path corpus(VISTREL_FUZZ_CORPUS_DIR);
  ASSERT_TRUE(fs::is_directory(corpus)) << corpus;
  int inputs = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    const ByteString bytes = ReadFileBytes(entry.path().string());
    ExpectCleanRead(Utf8ToWide(bytes));
    if (!bytes.empty()) ExpectCleanRead(CodePageToWide(bytes, 1252));
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace vistrel
