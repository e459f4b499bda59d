// The Font Download of the real built-in fonts, at the display's true 115200-baud pacing: about
// 3.4 MB in some 13,400 blocks, each waiting out the receive thread's 50 ms pause, so it takes
// minutes. Labelled slow; the job's logic over every row is covered quickly in DownloadJob_test.

#include <gtest/gtest.h>

#include "JobFixture.h"
#include "fonts/BuiltinFonts.h"

namespace vistrel::test {
namespace {

class FontDownloadSlowTest : public DownloadJobFixture {};

TEST_F(FontDownloadSlowTest, EveryBuiltInFontReachesItsFlashAddress) {
  StartDisplay();
  MakeJob({BuiltinFontStream, kWatchdogIntervalMs});
  job_->btn_CharacterSetDownAllClick();
  ASSERT_TRUE(host_.RunJob(*job_, 60LL * 60 * 1000));

  EXPECT_EQ(boxes_.boxes.back().text, "Done! [Succeed 74 / Failed 0]");
  EXPECT_EQ(host_.statuses.back().second, "74 of  76");
  for (int p = 1; p <= kLastFontPosition; ++p) {
    const TFlashFiles& row = FlashFileAt(p);
    if (!IsAcceptedByDisplay(row)) continue;
    const ByteString stored = Stored(AddressOf(p));
    EXPECT_EQ(stored.size(), BuiltinFontFor(row.DisplayName).size()) << row.DisplayName;
    EXPECT_TRUE(stored == BuiltinFontFor(row.DisplayName)) << row.DisplayName;
  }
}

}  // namespace
}  // namespace vistrel::test
