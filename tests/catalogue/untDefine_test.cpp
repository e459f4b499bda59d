#include "catalogue/untDefine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace vistrel {
namespace {

// The last-row indexes the callers pass.
constexpr int kLastBaudRate = LastRow(BaudRates);
constexpr int kLastCommandMode = LastRow(CommandModes);
constexpr int kLastInterChar = LastRow(InterChars);
constexpr int kLastCodePage = LastRow(CodePages);

struct LookupCase {
  const char* name;
  int (*lookup)(int number);
  int number;
  int expected_row;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

int BaudRateLookup(int number) { return IndexOfBaudRate(BaudRates, kLastBaudRate, number); }
int CommandModeLookup(int number) {
  return IndexOfCommandMode(CommandModes, kLastCommandMode, number);
}
int InterCharLookup(int number) { return IndexOfInterChar(InterChars, kLastInterChar, number); }
int CodePageLookup(int number) { return IndexOfCodePage(CodePages, kLastCodePage, number); }

class TableLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(TableLookupTest, FindsFirstRowWithNumber) {
  const LookupCase& c = GetParam();
  EXPECT_EQ(c.lookup(c.number), c.expected_row);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, TableLookupTest,
    testing::Values(LookupCase{"BaudFirst", BaudRateLookup, 0, 0},
                    LookupCase{"Baud115200", BaudRateLookup, 4, 4},
                    LookupCase{"BaudFiveUnknown", BaudRateLookup, 5, -1},
                    LookupCase{"BaudNegative", BaudRateLookup, -1, -1},
                    LookupCase{"CommandAuto", CommandModeLookup, 255, 14},
                    LookupCase{"CommandFourteenUnknown", CommandModeLookup, 14, -1},
                    LookupCase{"CommandKV812", CommandModeLookup, 13, 13},
                    LookupCase{"InterCharOther", InterCharLookup, 255, 19},
                    LookupCase{"InterCharBaltic", InterCharLookup, 18, 18},
                    LookupCase{"InterCharNineteenUnknown", InterCharLookup, 19, -1},
                    LookupCase{"CodePageCP858", CodePageLookup, 19, 7},
                    LookupCase{"CodePageCP437", CodePageLookup, 0, 0},
                    LookupCase{"CodePageCP737S1", CodePageLookup, 54, 3},
                    LookupCase{"CodePageBig5", CodePageLookup, 146, 18},
                    LookupCase{"CodePageOldNumberIsNotLooked", CodePageLookup, 8, -1},
                    LookupCase{"CodePageLast", CodePageLookup, 52, 26}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(TableLookupTest, StopsAtTheGivenLastRow) {
  // "AUTO" is row 14: a walk that ends at row 13 does not see it.
  EXPECT_EQ(IndexOfCommandMode(CommandModes, 13, 255), -1);
  EXPECT_EQ(IndexOfCodePage(CodePages, 0, 21), -1);
  EXPECT_EQ(IndexOfBaudRate(BaudRates, -1, 0), -1);
}

TEST(TableLookupTest, LastIndexBeyondTheTableReadsNoFurther) {
  EXPECT_EQ(IndexOfBaudRate(BaudRates, 100, 4), 4);
  EXPECT_EQ(IndexOfBaudRate(BaudRates, 100, 5), -1);
}

// A copy of a table with one more row: the lookups and LastRow take their bounds from the table
// they are given, so a row added to a table is found without any other change.
template <typename Row, size_t N>
std::array<Row, N + 1> WithRow(const std::array<Row, N>& table, Row added) {
  std::array<Row, N + 1> longer{};
  std::copy(table.begin(), table.end(), longer.begin());
  longer[N] = added;
  return longer;
}

TEST(TableLookupTest, ARowAddedToATableIsFoundByItsLookup) {
  const auto baud = WithRow(BaudRates, {"230400", 77});
  EXPECT_EQ(IndexOfBaudRate(baud, LastRow(baud), 77), static_cast<int>(BaudRates.size()));
  const auto command = WithRow(CommandModes, {"NEW MODE", 77});
  EXPECT_EQ(IndexOfCommandMode(command, LastRow(command), 77),
            static_cast<int>(CommandModes.size()));
  const auto inter = WithRow(InterChars, {InterChars.back().DisplayName, 77, 0, 0});
  EXPECT_EQ(IndexOfInterChar(inter, LastRow(inter), 77), static_cast<int>(InterChars.size()));
  const auto code_page = WithRow(CodePages, {"CP999", 999, 0, 77});
  EXPECT_EQ(IndexOfCodePage(code_page, LastRow(code_page), 77), static_cast<int>(CodePages.size()));
  // The tables themselves end where their last row ends.
  EXPECT_EQ(IndexOfBaudRate(BaudRates, LastRow(baud), 77), -1);
}

// What a Setting sends for each list row: the window and the command-line tool both ask these.
TEST(RowCodeTest, EachRowSendsTheNumberTheDisplayReads) {
  for (int row = 0; row <= LastRow(CommandModes); ++row) {
    EXPECT_EQ(CommandModeCodeOfRow(row), row) << CommandModes[row].CommandName;
  }
  EXPECT_NE(CommandModeCodeOfRow(LastRow(CommandModes)), CommandModes.back().CommandNo);  // AUTO
  for (int row = 0; row <= LastRow(BaudRates); ++row) {
    EXPECT_EQ(BaudRateCodeOfRow(row), BaudRates[row].BaudRateNo) << BaudRates[row].BaudRateName;
  }
  EXPECT_EQ(CommandModeCodeOfRow(-1), -1);
  EXPECT_EQ(BaudRateCodeOfRow(-1), -1);
}

// Every list of the window maps back through a lookup; the numbers must be distinct for the
// first match to be the only match.
TEST(SettingTablesTest, NumbersAreDistinctWithinEachTable) {
  std::set<int> baud, command, inter, code_page;
  for (const auto& row : BaudRates) EXPECT_TRUE(baud.insert(row.BaudRateNo).second);
  for (const auto& row : CommandModes) EXPECT_TRUE(command.insert(row.CommandNo).second);
  for (const auto& row : InterChars) EXPECT_TRUE(inter.insert(row.InterCharNo).second);
  for (const auto& row : CodePages) EXPECT_TRUE(code_page.insert(row.CodePageNoNew).second);
}

// A character set's code page must be one the code-page list offers, or the window would select
// nothing when the character set changes.
TEST(SettingTablesTest, EveryCharacterSetNamesAListedCodePage) {
  for (const auto& row : InterChars) {
    EXPECT_NE(CodePageLookup(row.SetCodePageNo), -1) << InterCharName(row, UiLanguage::kEnglish);
    EXPECT_EQ(row.SetCodePageNo, row.DownCodePageNo) << InterCharName(row, UiLanguage::kEnglish);
  }
}

TEST(SettingTablesTest, SpotRows) {
  EXPECT_EQ(CommandModes[1].CommandName, "EPSON Esc/POS");
  EXPECT_EQ(InterCharName(InterChars[18], *UiLanguageOfCode("zh")),
            "\xE6\xB3\xA2\xE7\xBD\x97\xE7\x9A\x84\xE6\xB5\xB7\xE5\x9B\xBD"
            "\xE5\xAE\xB6");  // 波罗的海国家
  EXPECT_EQ(CodePages[3].DisplayName, "CP737_S1");
  EXPECT_EQ(CodePages[3].CodePageName, 28597);  // ISO 8859-7, after which the fonts are named
  EXPECT_EQ(CodePages[13].CodePageName, 866);
  EXPECT_EQ(CodePages[13].CodePageNoNew, 15);
}

}  // namespace
}  // namespace vistrel
