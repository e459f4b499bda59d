// The fault modes' command-line table: each row sets its own field and nothing else, values are
// hex digits or decimal numbers, and --help describes every row.

#include "FaultOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vistrel::vdisplay {
namespace {

// The fields of Faults that the row sets, as a value to compare.
Faults WithRow(const FaultOption& row, const ByteString& bytes, int number) {
  Faults faults;
  // Member pointers let one loop serve all rows: a null pointer means the row has no field of that
  // type, and the matching argument is then ignored.
  if (row.flag != nullptr) faults.*(row.flag) = true;
  if (row.bytes != nullptr) faults.*(row.bytes) = bytes;
  if (row.number != nullptr) faults.*(row.number) = number;
  return faults;
}

bool Same(const Faults& a, const Faults& b) {
  // Compares by walking the table, so a field of Faults that no row points to is not looked at.
  for (const FaultOption& row : kFaultOptions) {
    if (row.flag != nullptr && a.*(row.flag) != b.*(row.flag)) return false;
    if (row.bytes != nullptr && a.*(row.bytes) != b.*(row.bytes)) return false;
    if (row.number != nullptr && a.*(row.number) != b.*(row.number)) return false;
  }
  return true;
}

TEST(FaultOptions, EachRowSetsItsOwnFieldAndMovesPastWhatItTook) {
  for (const FaultOption& row : kFaultOptions) {
    std::vector<std::string> args{"--name", "X", std::string(row.option)};
    if (row.bytes != nullptr) args.push_back("01fE");
    if (row.number != nullptr) args.push_back("1500");
    args.push_back("--model");
    // Points at the option itself. A row with one value makes five arguments and must end at 4, a
    // bare flag makes four and must end at 3: both times on "--model", which must not be
    // swallowed.
    size_t at = 2;
    // Fresh for each row, so a field set by an earlier row cannot hide or cause a mismatch.
    Faults faults;
    std::string problem;
    ASSERT_EQ(ParseFaultOption(args, at, faults, problem), FaultParse::kTaken) << row.option;
    EXPECT_EQ(at, args.size() - 1) << row.option;
    EXPECT_TRUE(Same(faults, WithRow(row, ByteString("\x01\xFE", 2), 1500))) << row.option;
  }
}

TEST(FaultOptions, OtherOptionsAndBadValuesAreTold) {
  Faults faults;
  std::string problem;
  std::vector<std::string> args{"--name", "X"};
  size_t at = 0;
  EXPECT_EQ(ParseFaultOption(args, at, faults, problem), FaultParse::kNotAFault);
  // The position stays put, so the caller can still try the argument as another option.
  EXPECT_EQ(at, 0u);

  struct Bad {
    std::vector<std::string> args;
    std::string problem;
  };
  // A missing value and a malformed one give different messages; the second quotes the text. "2s"
  // shows that leading digits are not enough.
  for (const Bad& bad :
       {Bad{{"--noise", "0G"}, "--noise takes hex digits, not 0G"},
        Bad{{"--babble"}, "--babble takes hex digits"},
        Bad{{"--late-completion"}, "--late-completion takes a number"},
        Bad{{"--late-completion", "-5"}, "--late-completion takes a number, not -5"},
        Bad{{"--late-completion", "2s"}, "--late-completion takes a number, not 2s"}}) {
    at = 0;
    EXPECT_EQ(ParseFaultOption(bad.args, at, faults, problem), FaultParse::kBadValue)
        << bad.args[0];
    EXPECT_EQ(problem, bad.problem);
  }
  // One record went through all the calls above, so this also catches a bad value that was stored
  // before it was refused.
  EXPECT_TRUE(Same(faults, Faults{}));
}

TEST(FaultOptions, HelpDescribesEveryRow) {
  const std::string help = FaultOptionsHelp();
  for (const FaultOption& row : kFaultOptions) {
    // Names the row on failure, since the help text alone does not tell which one is absent.
    EXPECT_THAT(help, ::testing::HasSubstr(std::string(row.option))) << row.option;
    EXPECT_THAT(help, ::testing::HasSubstr(std::string(row.help))) << row.option;
  }
}

}  // namespace
}  // namespace vistrel::vdisplay
