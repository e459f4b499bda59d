/*
 * Checks how settings JSON is read into a TDisplayInfo record: which keys fill which fields, how
 * numbers and text are converted, and what is refused. The tests that check the record start from
 * one pre-filled with marker values, run ReadSettingsJson over it and compare the whole record
 * with the expected one, so a stray write fails as surely as a missing one. One table feeds single
 * rules, a second crosses each key with each JSON type, and a third holds texts that must be
 * refused with the record untouched. The last part feeds raw bytes to the UTF-8 parser.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/DisplaySettings.h"

namespace vistrel {
namespace {

using namespace std::string_literals;

// Passed to each ReadSettingsJson call, because the expected bytes are those of this code page: é
// becomes the single byte E9 and the euro sign becomes 80.
constexpr int kWindows1252 = 1252;

// A record whose every field differs from what the texts below write, so a change shows.
TDisplayInfo MarkedRecord() {
  // The numbers run from 11 to 37 without a repeat, so a value landing in the wrong field cannot
  // go unseen. A new field needs its own unused marker here.
  TDisplayInfo r;
  r.temp1 = 11;
  r.Baud_Rate = 12;
  r.temp2 = 13;
  r.Char_No = 14;
  r.Expand_Char_No = 15;
  r.Comm_No = 16;
  r.wel_mess1 = "line one";
  r.wel_mess2 = "line two";
  r.font_Foreground_color_565 = 17;
  r.font_Background_color_565 = 18;
  // No key in AllKeys reaches the _888 fields. They are marked so that a colour key writing to
  // them as well as to its _565 field would break the comparison.
  r.font_Foreground_color_888 = 19;
  r.font_Background_color_888 = 20;
  r.back_light = 21;
  r.back_light_set = 22;
  r.pic_reg = 23;
  // Setting pic_reg must leave this half and the next one alone: the PicRegLowSixteenBits case
  // expects a change in pic_reg only.
  r.pic_reg_lo = 24;
  r.pic_reg_hi = 25;
  r.line_mode = 26;
  r.bm_back_rgb_565 = 27;
  r.bm_font_rgb_565 = 28;
  r.tp_back_rgb_565 = 29;
  r.tp_font_rgb_565 = 30;
  r.bm_back_rgb_888 = 31;
  r.bm_font_rgb_888 = 32;
  r.tp_back_rgb_888 = 33;
  r.tp_font_rgb_888 = 34;
  r.tp_mode = 35;
  r.main_str = "carried";
  r.into_lun_bo = 36;
  r.lun_time = 37;
  return r;
}

// Test texts are written as UTF-8 and widened here, since ReadSettingsJson takes wide text. Input
// bytes C3 A9 and the expected code page byte E9 therefore stand for the same character.
WideText W(const std::string& utf8) { return Utf8ToWide(utf8); }

// Builds a fresh marked record on each call, so cases cannot affect each other. An exception is
// not caught, which makes it suitable only for texts that must be accepted.
TDisplayInfo Read(const std::string& json) {
  TDisplayInfo record = MarkedRecord();
  ReadSettingsJson(W(json), record, kWindows1252);
  return record;
}

// Each case gives its result as an edit to the marked record, not as a full record, so fields the
// edit leaves out are checked to be unchanged.
struct ReadCase {
  const char* name;
  std::string json;
  std::function<void(TDisplayInfo&)> expected_change;  // applied to MarkedRecord()
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it, failure output would show the raw bytes of the parameter.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadSettingsTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettingsTest, ChangesOnlyWhatTheTextNames) {
  TDisplayInfo expected = MarkedRecord();
  GetParam().expected_change(expected);
  EXPECT_EQ(Read(GetParam().json), expected);
}

// Narrow fields keep the low bits: 300 in eight bits is 300 - 256 = 44, -1 is 255, and 70000 in
// sixteen bits is 4464. The s suffix in SurroundingCodesTrimmed keeps the text going past its zero
// byte. The last case nests 100000 arrays, a depth at which one recursive call per level could
// exhaust the stack. Case names become test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadSettingsTest,
    testing::Values(
        ReadCase{"OnlyCommNo", R"({"Comm_No":255})", [](TDisplayInfo& r) { r.Comm_No = 255; }},
        ReadCase{"EmptyObject", "{}", [](TDisplayInfo&) {}},
        ReadCase{"LowEightBits", R"({"Baud_Rate":300})", [](TDisplayInfo& r) { r.Baud_Rate = 44; }},
        ReadCase{"NegativeToEightBits", R"({"temp1":-1})", [](TDisplayInfo& r) { r.temp1 = 255; }},
        ReadCase{"MinusZero", R"({"temp1":-0})", [](TDisplayInfo& r) { r.temp1 = 0; }},
        ReadCase{"PicRegLowSixteenBits", R"({"pic_reg":70000})",
                 [](TDisplayInfo& r) { r.pic_reg = 70000 & 0xFFFF; }},
        ReadCase{"ColourKeepsAll32Bits", R"({"bm_back_rgb":-2147483648,"tp_font_rgb":2147483647})",
                 [](TDisplayInfo& r) {
                   // Both ends of the 32-bit range are written, so cutting either value to fewer
                   // bits would show.
                   r.bm_back_rgb_565 = INT32_MIN;
                   r.tp_font_rgb_565 = INT32_MAX;
                 }},
        ReadCase{"ColourKeysFill565Fields",
                 R"({"font_Foreground_color":2047,"font_Background_color":1})",
                 [](TDisplayInfo& r) {
                   r.font_Foreground_color_565 = 2047;
                   r.font_Background_color_565 = 1;
                 }},
        ReadCase{"KeyTrimmedOfBlanks", R"({" temp1 ":7})", [](TDisplayInfo& r) { r.temp1 = 7; }},
        ReadCase{"KeyTrimmedOfControlCodes", R"({"\t\u0000temp1\n":7})",
                 [](TDisplayInfo& r) { r.temp1 = 7; }},
        ReadCase{"KeyIsCaseSensitive", R"({"TEMP1":7,"comm_no":1})", [](TDisplayInfo&) {}},
        ReadCase{"InnerBlankIsNotTrimmed", R"({"temp 1":7})", [](TDisplayInfo&) {}},
        ReadCase{"RepeatedKeyAppliedInOrder", R"({"Comm_No":1,"temp1":2,"Comm_No":3})",
                 [](TDisplayInfo& r) {
                   // Comm_No is written as 1 and then as 3, so the later member wins. The temp1
                   // member between them still takes effect.
                   r.Comm_No = 3;
                   r.temp1 = 2;
                 }},
        ReadCase{
            "UnknownKeysOfAnyTypeSkipped",
            R"({"x":1.5,"y":"s","z":null,"a":[1,{"Comm_No":9}],"o":{"Comm_No":9,"b":[true]},"Char_No":4})",
            [](TDisplayInfo& r) { r.Char_No = 4; }},
        ReadCase{"NumberForStringKeyAsWritten",
                 R"({"wel_mess1":123,"wel_mess2":-0,"main_str":1.50E+2})",
                 [](TDisplayInfo& r) {
                   // A number under a string key is copied character by character: 1.50E+2 does
                   // not turn into 150, and -0 keeps its sign.
                   r.wel_mess1 = "123";
                   r.wel_mess2 = "-0";
                   r.main_str = "1.50E+2";
                 }},
        ReadCase{"HugeNumberForStringKeyAsWritten",
                 R"({"wel_mess1":-123456789012345678901234567890})",
                 [](TDisplayInfo& r) { r.wel_mess1 = "-123456789012345678901234567890"; }},
        ReadCase{"StringUnescaped", R"({"wel_mess1":"a\"b\\c\/d\u00e9\n"})",
                 [](TDisplayInfo& r) { r.wel_mess1 = "a\"b\\c/d\xE9\n"; }},
        ReadCase{"StringInAnsiCodePage", "{\"wel_mess2\":\"Caf\xC3\xA9 \xE2\x82\xAC\"}",
                 [](TDisplayInfo& r) { r.wel_mess2 = "Caf\xE9 \x80"; }},
        ReadCase{"CharacterMissingFromCodePage", "{\"wel_mess1\":\"\xE4\xB8\xAD\"}",
                 [](TDisplayInfo& r) { r.wel_mess1 = "?"; }},
        ReadCase{"EmptyStringGivesNoBytes", R"({"wel_mess1":""})",
                 [](TDisplayInfo& r) { r.wel_mess1.clear(); }},
        ReadCase{"EscapedZeroIsAByte", R"({"main_str":"a\u0000b"})",
                 [](TDisplayInfo& r) { r.main_str = std::string("a\0b", 3); }},
        ReadCase{"SurroundingCodesTrimmed", "\x01\x1F \r\n{\"Comm_No\":2}\x00\x20"s,
                 [](TDisplayInfo& r) { r.Comm_No = 2; }},
        ReadCase{
            "DeepNestingUnderUnknownKey",
            "{\"deep\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"Comm_No\":5}",
            [](TDisplayInfo& r) { r.Comm_No = 5; }}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Every key of the settings JSON with the field it fills and its kind.
struct KeyField {
  // Exactly one of the two accessors is set in each row, and the tests tell integer keys from
  // string keys by whether number is empty. A row with both would be treated as an integer key.
  const char* key;
  // The 64-bit result holds signed 32-bit colours and unsigned bytes alike, so the accessor itself
  // loses nothing.
  std::function<int64_t(const TDisplayInfo&)> number;    // integer keys
  std::function<std::string(const TDisplayInfo&)> text;  // string keys
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A key missing here is skipped by both tests that loop over it.
const std::vector<KeyField>& AllKeys() {
  static const std::vector<KeyField> keys = {
      {"temp1", [](const TDisplayInfo& r) { return r.temp1; }, nullptr},
      {"Baud_Rate", [](const TDisplayInfo& r) { return r.Baud_Rate; }, nullptr},
      {"temp2", [](const TDisplayInfo& r) { return r.temp2; }, nullptr},
      {"Char_No", [](const TDisplayInfo& r) { return r.Char_No; }, nullptr},
      {"Expand_Char_No", [](const TDisplayInfo& r) { return r.Expand_Char_No; }, nullptr},
      {"Comm_No", [](const TDisplayInfo& r) { return r.Comm_No; }, nullptr},
      {"wel_mess1", nullptr, [](const TDisplayInfo& r) { return r.wel_mess1; }},
      {"wel_mess2", nullptr, [](const TDisplayInfo& r) { return r.wel_mess2; }},
      {"font_Foreground_color", [](const TDisplayInfo& r) { return r.font_Foreground_color_565; },
       nullptr},
      {"font_Background_color", [](const TDisplayInfo& r) { return r.font_Background_color_565; },
       nullptr},
      {"back_light", [](const TDisplayInfo& r) { return r.back_light; }, nullptr},
      {"pic_reg", [](const TDisplayInfo& r) { return r.pic_reg; }, nullptr},
      {"line_mode", [](const TDisplayInfo& r) { return r.line_mode; }, nullptr},
      {"bm_back_rgb", [](const TDisplayInfo& r) { return r.bm_back_rgb_565; }, nullptr},
      {"bm_font_rgb", [](const TDisplayInfo& r) { return r.bm_font_rgb_565; }, nullptr},
      {"tp_back_rgb", [](const TDisplayInfo& r) { return r.tp_back_rgb_565; }, nullptr},
      {"tp_font_rgb", [](const TDisplayInfo& r) { return r.tp_font_rgb_565; }, nullptr},
      {"tp_mode", [](const TDisplayInfo& r) { return r.tp_mode; }, nullptr},
      {"main_str", nullptr, [](const TDisplayInfo& r) { return r.main_str; }},
      {"into_lun_bo", [](const TDisplayInfo& r) { return r.into_lun_bo; }, nullptr},
      {"lun_time", [](const TDisplayInfo& r) { return r.lun_time; }, nullptr},
  };
  return keys;
}

// A JSON value of each type, and whether an integer key or a string key takes it.
struct ValueCase {
  const char* json;
  bool integer_key_takes;
  bool string_key_takes;
};

// Integer keys take whole numbers from -2147483648 to 2147483647, and the table steps one past
// each end. 5.0, 1e2 and -0.0 are refused because of their fraction or exponent, though their
// values are whole. String keys take any of these numbers and any string, but no true, false,
// null, object or array.
const ValueCase kValues[] = {
    {"96", true, true},
    {"-96", true, true},
    {"2147483647", true, true},
    {"-2147483648", true, true},
    {"2147483648", false, true},
    {"-2147483649", false, true},
    {"18446744073709551616", false, true},
    {"5.0", false, true},
    {"1e2", false, true},
    {"-0.0", false, true},
    {"\"5\"", false, true},
    {"\"\"", false, true},
    {"true", false, false},
    {"false", false, false},
    {"null", false, false},
    {"{}", false, false},
    {"{\"Comm_No\":1}", false, false},
    {"[]", false, false},
    {"[5]", false, false},
};

TEST(ReadSettingsTypesTest, EveryJsonTypeInEveryKey) {
  for (const KeyField& key : AllKeys()) {
    for (const ValueCase& value : kValues) {
      // All combinations run inside one test, so without this trace a failure would not tell which
      // key and value caused it.
      SCOPED_TRACE(std::string(key.key) + " = " + value.json);
      const bool takes = key.number ? value.integer_key_takes : value.string_key_takes;
      const std::string json = std::string("{\"") + key.key + "\":" + value.json + "}";
      TDisplayInfo record = MarkedRecord();
      if (takes) {
        ReadSettingsJson(W(json), record, kWindows1252);
        // Fields differ in width, so only the low eight bits are compared, which even the
        // narrowest holds. For -96 both sides give 160, and for 2147483647 both give 255.
        if (key.number) {
          // The field holds the low bits of the written number.
          EXPECT_EQ(static_cast<uint8_t>(key.number(record)),
                    static_cast<uint8_t>(std::stoll(value.json)));
        } else {
          // Numbers are expected as written, strings without their outer quotes, so "5" gives 5
          // and "" gives empty text. Removing the quotes is enough only while the strings in
          // kValues contain no escapes.
          const std::string text(value.json);
          EXPECT_EQ(key.text(record), text.front() == '"' ? text.substr(1, text.size() - 2) : text);
        }
      } else {
        // A try block is used instead of EXPECT_THROW because the message is examined too.
        // ADD_FAILURE does not end the test, so the remaining combinations still run.
        try {
          ReadSettingsJson(W(json), record, kWindows1252);
          ADD_FAILURE() << "accepted";
        } catch (const SettingsValueError& error) {
          // The key is searched for with its quotes, so a message naming Expand_Char_No would not
          // pass for Char_No.
          EXPECT_NE(std::string(error.what()).find(std::string("\"") + key.key + "\""),
                    std::string::npos)
              << error.what();
        }
        // The refused member is the only one in the text, so nothing may have changed. For
        // {"Comm_No":1} this also shows that the nested member was not applied.
        EXPECT_EQ(record, MarkedRecord());
      }
    }
  }
}

TEST(ReadSettingsTypesTest, IntegerKeysFillTheirOwnField) {
  for (const KeyField& key : AllKeys()) {
    if (!key.number) continue;
    // 201 fits in eight bits, so each integer field can hold it whole, and it is not one of the
    // marker values.
    const TDisplayInfo record = Read(std::string("{\"") + key.key + "\":201}");
    EXPECT_EQ(key.number(record), 201) << key.key;
    // Starts as a copy of the record just read and becomes the marked record only after the second
    // read. Had the first read moved another field too, that field would keep its wrong value and
    // the last comparison would fail.
    TDisplayInfo expected = record;
    // Only that one field moved: reading the marked value back restores the marked record.
    ReadSettingsJson(
        W(std::string("{\"") + key.key + "\":" + std::to_string(key.number(MarkedRecord())) + "}"),
        expected, kWindows1252);
    EXPECT_EQ(expected, MarkedRecord()) << key.key;
  }
}

// Members are applied in text order with no rollback: Comm_No becomes 7, the string for back_light
// throws, and temp1 is never reached. Callers that need all or nothing must read into a copy. A
// text that does not parse behaves differently and changes nothing.
TEST(ReadSettingsErrorTest, FieldsBeforeTheFailingMemberKeepNewValues) {
  TDisplayInfo record = MarkedRecord();
  EXPECT_THROW(
      ReadSettingsJson(W(R"({"Comm_No":7,"back_light":"5","temp1":9})"), record, kWindows1252),
      SettingsValueError);
  TDisplayInfo expected = MarkedRecord();
  expected.Comm_No = 7;
  EXPECT_EQ(record, expected);
}

TEST(ReadSettingsErrorTest, MessageNamesKeyAndValue) {
  // A default record is enough, since only the message is checked.
  TDisplayInfo record;
  try {
    // The message must quote the value as written, 5.0 and not 5, because the fraction is the
    // reason for the refusal.
    ReadSettingsJson(W(R"({"back_light":5.0})"), record, kWindows1252);
    FAIL() << "accepted";
  } catch (const SettingsValueError& error) {
    EXPECT_STREQ(error.what(),
                 "Settings key \"back_light\" needs a whole number from -2147483648 to "
                 "2147483647, not 5.0.");
  }
}

struct BadTextCase {
  const char* name;
  // Holds UTF-8, which the test widens with W before use.
  std::string json;
  bool parses;  // false: "Parsing failed!"; true: parses but the top level is not an object
};

void PrintTo(const BadTextCase& c, std::ostream* os) { *os << c.name; }

class ReadSettingsBadTextTest : public testing::TestWithParam<BadTextCase> {};

// Two kinds of refusal are kept apart: text that does not parse gives SettingsParseError, and
// valid JSON whose top level is not an object gives SettingsValueError. In both, the record must
// stay as it was.
TEST_P(ReadSettingsBadTextTest, RejectedWithoutChange) {
  const BadTextCase& c = GetParam();
  TDisplayInfo record = MarkedRecord();
  if (c.parses) {
    // ParseSettingsJson accepts any JSON value at the top level; the demand for an object comes
    // from ReadSettingsJson alone.
    EXPECT_NO_THROW(ParseSettingsJson(W(c.json)));
    try {
      ReadSettingsJson(W(c.json), record, kWindows1252);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsValueError& error) {
      EXPECT_STREQ(error.what(), "The settings text is not a JSON object.");
    }
  } else {
    try {
      ReadSettingsJson(W(c.json), record, kWindows1252);
      ADD_FAILURE() << "accepted";
    } catch (const SettingsParseError& error) {
      // The exception carries its message as UTF-8 while kParsingFailed is wide text, so the
      // message is widened before comparing.
      EXPECT_EQ(Utf8ToWide(error.what()), kParsingFailed);
    }
    // Calling the parser directly shows that the refusal comes from parsing and does not depend on
    // the record or the code page.
    EXPECT_THROW(ParseSettingsJson(W(c.json)), SettingsParseError);
  }
  // For a text such as {"Comm_No":1} x this proves that the whole text is parsed before the first
  // field is written.
  EXPECT_EQ(record, MarkedRecord());
}

// Some literals are split after \x01 because a hex escape takes in every hex digit that follows:
// joined to the next piece, \x01 and b would be read as one escape. The 100000-level cases cover
// both an unclosed text, which must fail as a parse error, and a closed one, which must parse and
// then be refused for its top level.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ReadSettingsBadTextTest,
    testing::Values(
        BadTextCase{"Empty", "", false}, BadTextCase{"OnlyBlanks", " \t\r\n  ", false},
        // A byte-order mark in a file read through code page 1252 arrives as three characters.
        BadTextCase{"ByteOrderMarkAsAnsiCharacters", "\xC3\xAF\xC2\xBB\xC2\xBF{\"Comm_No\":1}",
                    false},
        // U+FEFF itself (a UTF-8 file read under the ANSI code page 65001), also after blanks.
        BadTextCase{"ByteOrderMark", "\xEF\xBB\xBF{\"Comm_No\":1}", false},
        BadTextCase{"ByteOrderMarkAfterBlanks", " \r\n\xEF\xBB\xBF{\"Comm_No\":1}", false},
        BadTextCase{"Truncated", R"({"Comm_No":1,"temp1":)", false},
        BadTextCase{"TruncatedString", R"({"Comm_No":1,"wel_mess1":"abc)", false},
        // The member before the fault would be applied if the text were read as it parses.
        BadTextCase{"TrailingGarbage", R"({"Comm_No":1} x)", false},
        BadTextCase{"TrailingComma", R"({"Comm_No":1,})", false},
        BadTextCase{"SingleQuotes", R"({'Comm_No':1})", false},
        BadTextCase{"Comment", "{\"Comm_No\":1 /* c */}", false},
        BadTextCase{"LeadingZero", R"({"Comm_No":01})", false},
        // Beyond the range of a double: the parser refuses the text, whatever the key.
        BadTextCase{"NumberBeyondDouble", R"({"wel_mess1":1E400})", false},
        BadTextCase{"RawControlCharacterInString",
                    "{\"wel_mess1\":\"a\x01"
                    "b\"}",
                    false},
        BadTextCase{"RawLineFeedInString", "{\"wel_mess1\":\"a\nb\"}", false},
        BadTextCase{"ControlCharacterBetweenTokens",
                    "{\"Comm_No\":\x01"
                    "1}",
                    false},
        BadTextCase{"LoneSurrogateEscape", R"({"wel_mess1":"\ud800"})", false},
        BadTextCase{"DeepOpenArrays", "{\"x\":" + std::string(100000, '['), false},
        BadTextCase{"TopLevelArray", "[]", true},
        BadTextCase{"TopLevelArrayOfObject", R"([{"Comm_No":1}])", true},
        BadTextCase{"TopLevelNumber", "5", true}, BadTextCase{"TopLevelString", "\"{}\"", true},
        BadTextCase{"TopLevelNull", "null", true},
        BadTextCase{"TopLevelDeepArrays", std::string(100000, '[') + std::string(100000, ']'),
                    true}),
    [](const testing::TestParamInfo<BadTextCase>& info) { return std::string(info.param.name); });

TEST(ReadSettingsBadTextTest, InvalidUtf8DoesNotParse) {
  // The four faults are a lead byte without its continuation byte, a byte that never occurs in
  // UTF-8, an encoded surrogate (U+D800), and a three-byte sequence cut after two.
  for (const std::string& bytes :
       {std::string("{\"wel_mess1\":\"\xC3\x28\"}"), std::string("{\"wel_mess1\":\"\xFF\"}"),
        std::string("{\"wel_mess1\":\"\xED\xA0\x80\"}"),
        std::string("{\"wel_mess1\":\"\xE2\x82\"}")}) {
    // The bytes go straight to the UTF-8 entry point, since widening them first would test the
    // conversion and not the parser.
    EXPECT_THROW(ParseSettingsJsonUtf8(bytes), SettingsParseError);
  }
  // The same key with the sequence E2 82 completed by AC, the euro sign, must parse. This shows
  // that the bytes caused the refusals above, not the shape of the text.
  EXPECT_NO_THROW(ParseSettingsJsonUtf8("{\"wel_mess1\":\"\xE2\x82\xAC\"}"));
}

}  // namespace
}  // namespace vistrel
