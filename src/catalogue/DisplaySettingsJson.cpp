// Reading a settings JSON text into the record. One SAX pass over the text visits the members of
// the top-level object in document order and notes what each settings key receives, up to the
// first member that cannot be read; nested values of other keys are skipped without building a
// tree, so deep nesting cannot exhaust the stack. Only when the whole text has parsed are the
// noted members applied in order (a text that does not parse changes nothing; a repeated key is
// applied again) and then the first member's error, if any, is raised.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/DisplaySettings.h"
#include "support/SystemLocale.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

using Json = nlohmann::json;

using FieldRef = std::variant<uint8_t TDisplayInfo::*, uint16_t TDisplayInfo::*,
                              int32_t TDisplayInfo::*, ByteString TDisplayInfo::*>;

struct SettingsKey {
  std::string_view name;
  FieldRef field;
};

// The keys of the settings JSON and the fields they fill.
const SettingsKey kSettingsKeys[] = {
    {"temp1", &TDisplayInfo::temp1},
    {"Baud_Rate", &TDisplayInfo::Baud_Rate},
    {"temp2", &TDisplayInfo::temp2},
    {"Char_No", &TDisplayInfo::Char_No},
    {"Expand_Char_No", &TDisplayInfo::Expand_Char_No},
    {"Comm_No", &TDisplayInfo::Comm_No},
    {"wel_mess1", &TDisplayInfo::wel_mess1},
    {"wel_mess2", &TDisplayInfo::wel_mess2},
    {"font_Foreground_color", &TDisplayInfo::font_Foreground_color_565},
    {"font_Background_color", &TDisplayInfo::font_Background_color_565},
    {"back_light", &TDisplayInfo::back_light},
    {"pic_reg", &TDisplayInfo::pic_reg},
    {"line_mode", &TDisplayInfo::line_mode},
    {"bm_back_rgb", &TDisplayInfo::bm_back_rgb_565},
    {"bm_font_rgb", &TDisplayInfo::bm_font_rgb_565},
    {"tp_back_rgb", &TDisplayInfo::tp_back_rgb_565},
    {"tp_font_rgb", &TDisplayInfo::tp_font_rgb_565},
    {"tp_mode", &TDisplayInfo::tp_mode},
    {"main_str", &TDisplayInfo::main_str},
    {"into_lun_bo", &TDisplayInfo::into_lun_bo},
    {"lun_time", &TDisplayInfo::lun_time},
};

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// Codes 0..32 are single bytes in UTF-8, so trimming the bytes trims the characters.
std::string_view TrimCodes0To32(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

const SettingsKey* FindKey(std::string_view name) {
  const std::string_view trimmed = TrimCodes0To32(name);
  for (const SettingsKey& key : kSettingsKeys) {
    if (key.name == trimmed) return &key;
  }
  return nullptr;
}

bool IsStringField(const FieldRef& field) {
  return std::holds_alternative<ByteString TDisplayInfo::*>(field);
}

// A number's text for a message, cut short so a huge number does not flood the error box.
std::string Shortened(const std::string& text) {
  constexpr size_t kMax = 40;
  return text.size() <= kMax ? text : text.substr(0, kMax) + "...";
}

// What one member gives its field: an integer, a JSON string (UTF-8, still to be converted to the
// ANSI code page) or a number's text as written.
struct NotedMember {
  const SettingsKey* key;
  int32_t integer = 0;
  std::string text;
  bool text_is_string = false;
};

// The SAX handler: notes the members of the top-level object that carry settings keys, until the
// first one that cannot be read, whose message it keeps. It never stops the parse itself, so a
// syntax error anywhere in the text is still found.
class SettingsSax {
 public:
  const std::vector<NotedMember>& members() const { return members_; }
  const std::string& error() const { return error_; }
  bool parse_failed() const { return parse_failed_; }

  bool null() { return Other("null"); }
  bool boolean(bool value) { return Other(value ? "true" : "false"); }
  // Non-negative integers arrive here; "-0" is the one integer text that arrives as
  // number_integer(0), so both callbacks rebuild the text exactly as written.
  bool number_unsigned(Json::number_unsigned_t value) {
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    return Number(std::to_string(value), value <= kMax
                                             ? std::optional<int32_t>(static_cast<int32_t>(value))
                                             : std::nullopt);
  }
  bool number_integer(Json::number_integer_t value) {
    if (value == 0) return Number("-0", 0);
    const bool fits = value >= std::numeric_limits<int32_t>::min();
    return Number(std::to_string(value),
                  fits ? std::optional<int32_t>(static_cast<int32_t>(value)) : std::nullopt);
  }
  // A fraction, an exponent, or an integer too long for 64 bits: never an integer key's value.
  bool number_float(Json::number_float_t /*value*/, const std::string& text) {
    return Number(text, std::nullopt);
  }
  bool string(std::string& value) {
    if (depth_ == 0) return NotAnObject();
    if (!AtMemberValue()) return true;
    if (!IsStringField(current_->field)) return Reject("a string");
    members_.push_back({current_, 0, std::move(value), true});
    return true;
  }
  bool binary(Json::binary_t& /*value*/) { return Other("binary data"); }

  bool start_object(std::size_t /*elements*/) { return Open(true, "an object"); }
  bool start_array(std::size_t /*elements*/) { return Open(false, "an array"); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name) {
    if (depth_ == 1) current_ = FindKey(name);
    return true;
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) {
    parse_failed_ = true;
    return false;
  }

 private:
  // True when the value being read is that of a settings key in the top-level object, and no
  // member before it has failed.
  bool AtMemberValue() const { return depth_ == 1 && current_ != nullptr && error_.empty(); }

  bool NotAnObject() {
    if (error_.empty()) error_ = "The settings text is not a JSON object.";
    return true;
  }

  bool Open(bool is_object, const char* what) {
    if (depth_ == 0 && !is_object) NotAnObject();
    if (AtMemberValue()) Reject(what);
    ++depth_;  // the top-level object, or a value that is skipped
    return true;
  }

  bool Close() {
    --depth_;
    if (depth_ == 1) current_ = nullptr;
    return true;
  }

  bool Other(const char* what) {
    if (depth_ == 0) return NotAnObject();
    if (!AtMemberValue()) return true;
    return Reject(what);
  }

  bool Number(std::string text, std::optional<int32_t> integer) {
    if (depth_ == 0) return NotAnObject();
    if (!AtMemberValue()) return true;
    if (IsStringField(current_->field)) {
      members_.push_back({current_, 0, std::move(text), false});
      return true;
    }
    if (!integer) return Reject(Shortened(text));
    members_.push_back({current_, *integer, {}, false});
    return true;
  }

  bool Reject(const std::string& what) {
    const std::string name(current_->name);
    if (IsStringField(current_->field)) {
      error_ = "Settings key \"" + name + "\" needs a string or a number, not " + what + ".";
    } else {
      error_ = "Settings key \"" + name +
               "\" needs a whole number from -2147483648 to 2147483647, not " + what + ".";
    }
    return true;
  }

  int depth_ = 0;
  const SettingsKey* current_ = nullptr;
  std::vector<NotedMember> members_;
  std::string error_;
  bool parse_failed_ = false;
};

ByteString ToAnsiBytes(const std::string& utf8, int ansi_code_page) {
  // The conversion turns an empty text into one zero byte; an empty string stays empty.
  if (utf8.empty()) return {};
  return WideToCodePage(Utf8ToWide(utf8), ansi_code_page);
}

// The field receives the low bits that fit its width.
void Apply(const NotedMember& member, TDisplayInfo& record, int ansi_code_page) {
  std::visit(
      [&](auto field) {
        using Field = std::remove_reference_t<decltype(record.*field)>;
        if constexpr (std::is_integral_v<Field>) {
          record.*field = static_cast<Field>(member.integer);
        } else if (member.text_is_string) {
          record.*field = ToAnsiBytes(member.text, ansi_code_page);
        } else {
          record.*field = member.text;  // a number's text: ASCII in every ANSI code page
        }
      },
      member.key->field);
}

// The text to parse: trimmed, and refused when it starts with a byte-order mark, which the JSON
// parser would otherwise skip (a U+FEFF read from a UTF-8 file under the ANSI code page 65001).
std::string_view SettingsText(std::string_view utf8) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view text = TrimCodes0To32(utf8);
  if (text.starts_with(kByteOrderMark)) throw SettingsParseError();
  return text;
}

}  // namespace

void ParseSettingsJsonUtf8(const std::string& utf8) {
  const std::string_view text = SettingsText(utf8);
  if (!Json::accept(text.begin(), text.end())) throw SettingsParseError();
}

void ParseSettingsJson(const WideText& json) { ParseSettingsJsonUtf8(WideToUtf8(json)); }

void ReadSettingsJson(const WideText& json, TDisplayInfo& record, int ansi_code_page) {
  const std::string utf8 = WideToUtf8(json);
  const std::string_view text = SettingsText(utf8);
  SettingsSax sax;
  Json::sax_parse(text.begin(), text.end(), &sax);
  if (sax.parse_failed()) throw SettingsParseError();
  for (const NotedMember& member : sax.members()) Apply(member, record, ansi_code_page);
  if (!sax.error().empty()) throw SettingsValueError(sax.error());
}

void ReadSettingsJson(const WideText& json, TDisplayInfo& record) {
  ReadSettingsJson(json, record, SystemAnsiCodePage());
}

}  // namespace vistrel
