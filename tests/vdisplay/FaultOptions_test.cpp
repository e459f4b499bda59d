// The fault modes' command-line table: each row sets its own field and nothing else, values are
// hex digits, and --help describes every row.

#include "FaultOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vistrel::vdisplay {
namespace {

// The fields of Faults that the row sets, as a value to compare.
Faults WithRow(const FaultOption& row, const ByteString& bytes) {
  Faults faults;
  if (row.flag != nullptr) faults.*(row.flag) = true;
  if (row.bytes != nullptr) faults.*(row.bytes) = bytes;
  return faults;
}

bool Same(const Faults& a, const Faults& b) {
  for (const FaultOption& row : kFaultOptions) {
    if (row.flag != nullptr && a.*(row.flag) != b.*(row.flag)) return false;
    if (row.bytes != nullptr && a.*(row.bytes) != b.*(row.bytes)) return false;
  }
  return true;
}

TEST(FaultOptions, EachRowSetsItsOwnFieldAndMovesPastWhatItTook) {
  for (const FaultOption& row : kFaultOptions) {
    std::vector<std::string> args{"--name", "X", std::string(row.option)};
    if (row.bytes != nullptr) args.push_back("01fE");
    args.push_back("--model");
    size_t at = 2;
    Faults faults;
    std::string problem;
    ASSERT_EQ(ParseFaultOption(args, at, faults, problem), FaultParse::kTaken) << row.option;
    EXPECT_EQ(at, args.size() - 1) << row.option;
    EXPECT_TRUE(Same(faults, WithRow(row, ByteString("\x01\xFE", 2)))) << row.option;
  }
}

TEST(FaultOptions, OtherOptionsAndBadValuesAreTold) {
  Faults faults;
  std::string problem;
  std::vector<std::string> args{"--name", "X"};
  size_t at = 0;
  EXPECT_EQ(ParseFaultOption(args, at, faults, problem), FaultParse::kNotAFault);
  EXPECT_EQ(at, 0u);

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--noise", "0G"}, std::vector<std::string>{"--babble"}}) {
    at = 0;
    EXPECT_EQ(ParseFaultOption(bad, at, faults, problem), FaultParse::kBadValue) << bad[0];
    EXPECT_THAT(problem, ::testing::StartsWith(bad[0] + " takes hex digits"));
  }
  EXPECT_TRUE(Same(faults, Faults{}));
}

TEST(FaultOptions, HelpDescribesEveryRow) {
  const std::string help = FaultOptionsHelp();
  for (const FaultOption& row : kFaultOptions) {
    EXPECT_THAT(help, ::testing::HasSubstr(std::string(row.option))) << row.option;
    EXPECT_THAT(help, ::testing::HasSubstr(std::string(row.help))) << row.option;
  }
}

}  // namespace
}  // namespace vistrel::vdisplay
