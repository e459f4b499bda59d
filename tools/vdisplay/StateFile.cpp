/*
 * Turns the part of a DisplayState that outlasts a power cycle into JSON and back. On reading, the
 * text first passes DepthCheck, then becomes a tree, and Reader checks it member by member against
 * a copy of the state, which replaces the caller's state only when every member was right. Writing
 * builds the whole text first and then replaces the file. KeptStateJson and Reader must agree on
 * member names and forms, or a file written here could not be read back. FlashRowName stands apart
 * and names flash rows for the status view.
 */
#include "StateFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "FramedProtocol.h"
#include "catalogue/FlashCatalogue.h"
#include "catalogue/ReplaceFile.h"
#include "serial/TermiosRates.h"
#include "support/EscapedText.h"
#include "support/untPublic.h"

namespace vistrel::vdisplay {
namespace {

constexpr const char* kVersionKey = "vistrel_vdisplay_state";
constexpr int kVersion = 1;
constexpr const char* kFirmwareAddress = "firmware";
constexpr int kIntMin = -2147483647;
constexpr int kIntMax = 2147483647;

using Json = nlohmann::json;

// An empty text passes too, so a caller that needs digits must also check the length.
bool IsHexDigits(const std::string& text) {
  return text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

// A state file is three levels deep (the object, the flash list, a row); a text nested deeper
// than this is no state file, and is turned away before a tree is built of it (a tree that deep
// would be taken apart recursively, and would overflow the stack).
constexpr int kMaxStateDepth = 32;

// Walks the text without building anything and stops where it nests deeper than the limit.
class DepthCheck : public nlohmann::json_sax<Json> {
 public:
  bool too_deep() const { return too_deep_; }

  bool null() override { return true; }
  bool boolean(bool /*value*/) override { return true; }
  bool number_integer(number_integer_t /*value*/) override { return true; }
  bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
  bool string(string_t& /*value*/) override { return true; }
  bool binary(binary_t& /*value*/) override { return true; }
  bool key(string_t& /*name*/) override { return true; }
  bool start_object(std::size_t /*elements*/) override { return Open(); }
  bool start_array(std::size_t /*elements*/) override { return Open(); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    // Ends the walk with too_deep_ still false, so ReadStateFile can tell a malformed text from
    // one nested too deep.
    return false;
  }

 private:
  bool Open() {
    // Returning false makes sax_parse stop at once. The 32nd open level still passes and the 33rd
    // ends the walk, so the flag is not overwritten by a later level.
    too_deep_ = ++depth_ > kMaxStateDepth;
    return !too_deep_;
  }
  bool Close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
  bool too_deep_ = false;
};

// No value becomes null, not a missing member: null clears the value on reading, whereas a missing
// member would leave the old one.
nlohmann::ordered_json Optional(const std::optional<int>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// Reads the kept state member by member into a copy; the first wrong value ends it.
class Reader {
 public:
  // Both are held by reference and must outlive the reader. Members are written as they are read,
  // so after a failure the state can be half changed; ApplyKeptState therefore hands in a copy.
  Reader(const Json& kept, DisplayState& state) : kept_(kept), state_(state) {}

  bool Read(std::string& problem) {
    if (!kept_.is_object()) return Fail("the file does not hold a JSON object", problem);
    // The contains test must come first, as operator[] on a const JSON object must not be used
    // with a missing key.
    if (!kept_.contains(kVersionKey) || kept_[kVersionKey] != kVersion) {
      return Fail(std::string("\"") + kVersionKey + "\" is not 1: not a virtual display's state",
                  problem);
    }
    // A member added to KeptStateJson must be added here as well, or the display's own files are
    // refused as holding an unknown member.
    static const std::set<std::string> kKnown = {kVersionKey,      "baud_rate",     "baud_code",
                                                 "command_mode",   "welcome_line1", "welcome_line2",
                                                 "welcome_scroll", "brightness",    "code_page",
                                                 "inter_char",     "flash"};
    for (const auto& [key, value] : kept_.items()) {
      if (!kKnown.contains(key)) return Fail("unknown member \"" + key + "\"", problem);
    }
    // Starting from the present rate lets a missing member keep it. The speed is wanted only for
    // the check that the line has such a rate.
    int rate = state_.power_on_baud_rate;
    speed_t speed{};
    if (!Number("baud_rate", rate, 1, 4000000) || !RateToSpeed(rate, speed)) {
      // An empty error_ means that Number accepted the value and RateToSpeed turned it down.
      return Fail(
          error_.empty() ? "\"baud_rate\": no line runs at " + std::to_string(rate) : error_,
          problem);
    }
    // Only the power-on rate is set here; the rate in use follows when PowerOn copies it.
    state_.power_on_baud_rate = rate;
    // OptionalNumber works on an optional int, so the scroll byte goes through this one. It starts
    // with the present value, which a missing member then keeps.
    std::optional<int> scroll;
    if (state_.welcome_scroll) scroll = *state_.welcome_scroll;
    // The chain stops at the first failure, so error_ describes the first wrong member in this
    // order.
    const bool ok = OptionalNumber("baud_code", state_.baud_code, kIntMin, kIntMax) &&
                    OptionalNumber("command_mode", state_.command_mode, kIntMin, kIntMax) &&
                    Bytes("welcome_line1", state_.welcome_line1) &&
                    Bytes("welcome_line2", state_.welcome_line2) &&
                    OptionalNumber("welcome_scroll", scroll, 0, 255) &&
                    Number("brightness", state_.brightness, 1, 4) &&
                    Number("code_page", state_.code_page, 0, 255) &&
                    Number("inter_char", state_.inter_char, 0, 255) && Flash();
    if (!ok) return Fail(error_, problem);
    // A null in the file has emptied scroll, and the reset carries that over. The range 0 to 255
    // checked above makes the cast to one byte exact.
    state_.welcome_scroll.reset();
    if (scroll) state_.welcome_scroll = static_cast<uint8_t>(*scroll);
    return true;
  }

 private:
  bool Fail(const std::string& why, std::string& problem) const {
    problem = why;
    return false;
  }
  bool Error(const std::string& key, const std::string& why) {
    error_ = "\"" + key + "\": " + why;
    return false;
  }
  bool Number(const std::string& key, int& target, int low, int high) {
    // A missing member counts as success and leaves the target as it was.
    if (!kept_.contains(key)) return true;
    const Json& value = kept_[key];
    if (!value.is_number_integer() || value.get<int64_t>() < low || value.get<int64_t>() > high) {
      return Error(
          key, "not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    target = value.get<int>();
    return true;
  }
  // A number in the range, or null for none.
  bool OptionalNumber(const std::string& key, std::optional<int>& target, int low, int high) {
    // Null clears the target, unlike a missing member, which keeps it.
    if (kept_.contains(key) && kept_[key].is_null()) {
      target.reset();
      return true;
    }
    int number = 0;
    if (!kept_.contains(key)) return true;
    // Number's message already begins with the quoted key, a colon and a blank, which is
    // key.size() + 4 characters (13 for baud_code). They are cut off because Error puts them in
    // front again.
    if (!Number(key, number, low, high))
      return Error(key, error_.substr(key.size() + 4) + " or null");
    target = number;
    return true;
  }
  bool Bytes(const std::string& key, ByteString& target) {
    if (!kept_.contains(key)) return true;
    const Json& value = kept_[key];
    // The type test comes first because get<std::string>() throws on any other type. "48454C4C4F"
    // has ten digits and gives five bytes; an odd count is refused, and an empty string gives an
    // empty line.
    if (!value.is_string() || value.get<std::string>().size() % 2 != 0 ||
        !IsHexDigits(value.get<std::string>())) {
      return Error(key, "not the bytes as hex digits, two a byte");
    }
    target = HexToBytes(value.get<std::string>());
    return true;
  }
  bool Flash() {
    if (!kept_.contains("flash")) return true;
    const Json& rows = kept_["flash"];
    if (!rows.is_array()) return Error("flash", "not a list of rows");
    // Rows gather in a map of their own that replaces the old rows at the end. An empty list thus
    // empties the flash, while a missing "flash" member keeps it.
    std::map<uint32_t, FlashRow> kept;
    for (const Json& row : rows) {
      // With the three names present, a size of 3 rules out any further member.
      if (!row.is_object() || !row.contains("address") || !row.contains("length") ||
          !row.contains("crc") || row.size() != 3) {
        return Error("flash", "a row is not {\"address\", \"length\", \"crc\"}");
      }
      const Json& address = row["address"];
      const Json& length = row["length"];
      const Json& crc = row["crc"];
      uint32_t key = 0;
      if (address == kFirmwareAddress) {
        key = kFirmwareStoreKey;
      } else if (address.is_string() && address.get<std::string>().size() == 8 &&
                 IsHexDigits(address.get<std::string>()) && address != "FFFFFFFF") {
        // Eight hex digits always fit in 32 bits: "005B7000" gives 0x005B7000.
        key = static_cast<uint32_t>(std::stoul(address.get<std::string>(), nullptr, 16));
      } else {
        return Error("flash",
                     "address " + address.dump() + " is neither eight hex digits nor \"firmware\"");
      }
      // A negative or fractional length is not an unsigned number and is refused; the upper limit
      // makes the later cast to 32 bits exact.
      if (!length.is_number_unsigned() || length.get<uint64_t>() > 0xFFFFFFFFu) {
        return Error("flash", "length " + length.dump() + " is not a byte count");
      }
      if (!crc.is_string() || crc.get<std::string>().size() != 4 ||
          !IsHexDigits(crc.get<std::string>())) {
        return Error("flash", "crc " + crc.dump() + " is not four hex digits");
      }
      // Duplicates are found by the number, so "005b7000" and "005B7000" count as the same
      // address.
      if (kept.contains(key)) return Error("flash", "address " + address.dump() + " twice");
      kept[key] = {static_cast<uint32_t>(length.get<uint64_t>()),
                   static_cast<uint16_t>(std::stoul(crc.get<std::string>(), nullptr, 16))};
    }
    state_.flash_rows = std::move(kept);
    return true;
  }

  const Json& kept_;
  DisplayState& state_;
  std::string error_;
};

}  // namespace

// Members come out in the order listed and flash rows by ascending key, so equal states give equal
// texts. The screen, the cursor and the rate in use are not kept.
nlohmann::ordered_json KeptStateJson(const DisplayState& state) {
  nlohmann::ordered_json flash = nlohmann::ordered_json::array();
  for (const auto& [key, row] : state.flash_rows) {
    flash.push_back({{"address", key == kFirmwareStoreKey ? std::string(kFirmwareAddress)
                                                          : IntToHexText(key, 8)},
                     {"length", row.length},
                     {"crc", IntToHexText(row.crc, 4)}});
  }
  return {
      {kVersionKey, kVersion},
      {"baud_rate", state.power_on_baud_rate},
      {"baud_code", Optional(state.baud_code)},
      {"command_mode", Optional(state.command_mode)},
      {"welcome_line1", BytesToHex(state.welcome_line1)},
      {"welcome_line2", BytesToHex(state.welcome_line2)},
      {"welcome_scroll",
       Optional(state.welcome_scroll ? std::optional<int>(*state.welcome_scroll) : std::nullopt)},
      {"brightness", state.brightness},
      {"code_page", state.code_page},
      {"inter_char", state.inter_char},
      {"flash", flash},
  };
}

bool ApplyKeptState(const nlohmann::json& kept, DisplayState& state, std::string& problem) {
  // If baud_rate is good but brightness is 9, the new rate has gone into the copy only, and the
  // caller's state stays whole.
  DisplayState read = state;
  if (!Reader(kept, read).Read(problem)) return false;
  state = std::move(read);
  return true;
}

bool ReadStateFile(const std::string& path, DisplayState& state, std::string& problem) {
  std::ifstream file(path, std::ios::binary);
  const std::string name = EscapeControls(path);  // shown, never acted on by the terminal
  if (!file) return problem = "cannot read " + name + ": " + std::strerror(errno), false;
  const std::string text((std::istreambuf_iterator<char>(file)), {});
  // A malformed text also makes sax_parse return false; it goes on to the parse below, which
  // reports it.
  if (DepthCheck depth; !Json::sax_parse(text, &depth) && depth.too_deep()) {
    return problem = name + ": not a virtual display's state (nested more than " +
                     std::to_string(kMaxStateDepth) + " levels deep)",
           false;
  }
  // With exceptions off, a malformed text gives a discarded value instead of a throw.
  const Json kept = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (kept.is_discarded()) return problem = name + ": not a JSON text", false;
  if (!ApplyKeptState(kept, state, problem)) return problem = name + ": " + problem, false;
  return true;
}

bool WriteStateFile(const std::string& path, const DisplayState& state, std::string& problem) {
  std::string reason;
  if (ReplaceFileContents(path, KeptStateJson(state).dump(2) + "\n", reason)) return true;
  problem = "cannot write " + EscapeControls(path) + ": " + reason;
  return false;
}

std::string FlashRowName(uint32_t key) {
  if (key == kFirmwareStoreKey) return "firmware";
  for (int position = 1; position <= kFlashFileCount; ++position) {
    const TFlashFiles& row = FlashFileAt(position);
    if (!IsAcceptedByDisplay(row) || position == kFirmwarePosition) continue;
    // Addresses are compared as text, so the key 0x5B7000 must be written out with its leading
    // zeros, as "0x005B7000", to match a catalogue entry.
    const ByteString address = "0x" + IntToHexText(key, 8);
    if (row.FlashAddr == address) return std::string(row.DisplayName);
    // An all-zero ThumbAddr is passed over, so a row at address 0 is not named as a picture's
    // thumbnail.
    if (row.ThumbAddr == address && row.ThumbAddr != "0x00000000") {
      return std::string(row.DisplayName) + " thumbnail";
    }
  }
  return "";
}

}  // namespace vistrel::vdisplay
