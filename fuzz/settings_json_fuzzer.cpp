// libFuzzer target for the settings JSON reader: arbitrary bytes, read both as UTF-8 text and as
// characters of code page 1252 (the way a settings file reaches the reader), into a record.

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/DisplaySettings.h"
#include "support/untPublic.h"

namespace {

void ReadInto(const vistrel::WideText& text) {
  vistrel::TDisplayInfo record;
  try {
    vistrel::ReadSettingsJson(text, record, 1252);
  } catch (const vistrel::SettingsParseError&) {
  } catch (const vistrel::SettingsValueError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadInto(vistrel::Utf8ToWide(bytes));
  if (!bytes.empty()) ReadInto(vistrel::CodePageToWide(bytes, 1252));
  return 0;
}
