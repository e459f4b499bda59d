#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <string>
#include <vector>

#include "support/IcuCodePage.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr char16_t kUndefined = 0xFFFD;
constexpr char kDefaultChar = '?';

struct PageInfo {
  int code_page;
  const char* icu_name;  // ICU's canonical name of the converter that follows the Windows page
  bool single_byte;
};

// The code pages the program converts with: every page of the CodePages table, 28597 for
// "CP737_S1", and the ANSI code pages a Windows system may report.
constexpr PageInfo kPages[] = {
    {437, "ibm-437_P100-1995", true},  {737, "ibm-737_P100-1997", true},
    {850, "ibm-850_P100-1995", true},  {852, "ibm-852_P100-1995", true},
    {857, "ibm-857_P100-1995", true},  {858, "ibm-858_P100-1997", true},
    {860, "ibm-860_P100-1995", true},  {863, "ibm-863_P100-1995", true},
    {864, "ibm-864_X110-1999", true},  {865, "ibm-865_P100-1995", true},
    {866, "ibm-866_P100-1995", true},  {874, "windows-874-2000", true},
    {932, "ibm-943_P15A-2003", false}, {936, "windows-936-2000", false},
    {949, "windows-949-2000", false},  {950, "windows-950-2000", false},
    {1250, "windows-1250", true},      {1251, "windows-1251", true},
    {1252, "windows-1252", true},      {1253, "windows-1253", true},
    {1254, "windows-1254", true},      {1255, "windows-1255", true},
    {1256, "windows-1256", true},      {1257, "windows-1257", true},
    {1258, "windows-1258", true},      {28597, "ISO-8859-7", true},
};

// Bytes that ICU decodes otherwise than the published tables of the code page.
struct ByteFix {
  int code_page;
  unsigned char byte;
  char16_t published;
};
constexpr ByteFix kByteFixes[] = {
    // ICU reads 0xE6 as GREEK SMALL LETTER MU; the published tables have MICRO SIGN.
    {437, 0xE6, 0x00B5}, {860, 0xE6, 0x00B5}, {863, 0xE6, 0x00B5},
    {865, 0xE6, 0x00B5}, {852, 0xAA, 0x00AC},  // NOT SIGN, missing from ICU's table
    {864, 0x25, 0x066A},                       // ARABIC PERCENT SIGN
    {864, 0xD7, 0xFEC1},                       // TAH ISOLATED FORM
    {864, 0xD8, 0xFEC5},                       // ZAH ISOLATED FORM
    {864, 0xF1, 0x0651},                       // SHADDA
};

// Bytes that the published tables leave undefined and Windows reads as a character of its own:
// mostly private-use characters, some C1 controls, and one Hebrew point. With them every byte
// that Windows maps goes from bytes to text and back unchanged, as on Windows.
struct WindowsOnlyByte {
  int code_page;
  unsigned char byte;
  char16_t character;
};
constexpr WindowsOnlyByte kWindowsOnlyBytes[] = {
    {857, 0xD5, 0xF8BB},   {857, 0xE7, 0xF8BC},  {857, 0xF2, 0xF8BD},   {864, 0x9B, 0x009B},
    {864, 0x9C, 0x009C},   {864, 0x9F, 0x009F},  {864, 0xA6, 0xF8BE},   {864, 0xA7, 0xF8BF},
    {864, 0xFF, 0xF8C0},   {932, 0x80, 0x0080},  {932, 0xA0, 0xF8F0},   {932, 0xFD, 0xF8F1},
    {932, 0xFE, 0xF8F2},   {932, 0xFF, 0xF8F3},  {1253, 0xAA, 0xF8F9},  {1253, 0xD2, 0xF8FA},
    {1253, 0xFF, 0xF8FB},  {1255, 0xCA, 0x05BA}, {1255, 0xD9, 0xF88D},  {1255, 0xDA, 0xF88E},
    {1255, 0xDB, 0xF88F},  {1255, 0xDC, 0xF890}, {1255, 0xDD, 0xF891},  {1255, 0xDE, 0xF892},
    {1255, 0xDF, 0xF893},  {1255, 0xFB, 0xF894}, {1255, 0xFC, 0xF895},  {1255, 0xFF, 0xF896},
    {1257, 0xA1, 0xF8FC},  {1257, 0xA5, 0xF8FD}, {28597, 0xAE, 0xF7C5}, {28597, 0xD2, 0xF7C6},
    {28597, 0xFF, 0xF7C7},
};

const PageInfo* FindPage(int code_page) {
  for (const auto& page : kPages) {
    if (page.code_page == code_page) return &page;
  }
  return nullptr;
}

// Undefined and malformed input decodes to U+FFFD (ICU would use U+001A for some pages), except
// a single byte that Windows reads as a character of its own. The context is the IcuCodePage.
void WriteReplacement(const void* context, UConverterToUnicodeArgs* args, const char* bytes,
                      int32_t length, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
  *error = U_ZERO_ERROR;
  UChar replacement = kUndefined;
  if (length == 1) {
    const auto* page = static_cast<const IcuCodePage*>(context);
    const char16_t windows = page->WindowsOnlyCharacter(static_cast<unsigned char>(bytes[0]));
    if (windows != 0) replacement = windows;
  }
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

void StopOnUndefined(const void*, UConverterToUnicodeArgs*, const char*, int32_t,
                     UConverterCallbackReason, UErrorCode*) {}

}  // namespace

void IcuCodePage::ConverterCloser::operator()(UConverter* converter) const {
  ucnv_close(converter);
}

std::unique_ptr<IcuCodePage> IcuCodePage::Open(int code_page) {
  const PageInfo* page = FindPage(code_page);
  if (page == nullptr) return nullptr;
  std::unique_ptr<IcuCodePage> converter(new IcuCodePage(code_page, page->single_byte));
  if (!converter->OpenConverter(page->icu_name)) return nullptr;
  return converter;
}

IcuCodePage::IcuCodePage(int code_page, bool single_byte)
    : code_page_(code_page), single_byte_(single_byte), decompose_(code_page == 1258) {}

bool IcuCodePage::OpenConverter(const char* icu_name) {
  UErrorCode status = U_ZERO_ERROR;
  converter_.reset(ucnv_open(icu_name, &status));
  if (U_FAILURE(status) || !converter_) return false;
  // ICU's fallback mappings for characters the page lacks (e.g. fullwidth Ａ to A), and '?' for
  // what has none: ICU's own substitutes (0x1A, 0x7F, FC FC) would reach the display as control
  // codes or odd glyphs. Most lacking letters have no fallback in ICU's tables and become '?'
  // (Windows writes their base letter instead).
  ucnv_setFallback(converter_.get(), true);
  ucnv_setSubstChars(converter_.get(), "?", 1, &status);
  BuildWindowsOnlyBytes();
  if (single_byte_) {
    BuildSingleByteTables();
  } else {
    BuildLowRangeFix();
  }
  ucnv_setToUCallBack(converter_.get(), WriteReplacement, this, nullptr, nullptr, &status);
  return U_SUCCESS(status);
}

void IcuCodePage::BuildWindowsOnlyBytes() {
  for (const auto& entry : kWindowsOnlyBytes) {
    if (entry.code_page != code_page_) continue;
    windows_only_[entry.byte] = entry.character;
    windows_only_byte_.emplace(entry.character, entry.byte);
  }
}

IcuCodePage::~IcuCodePage() = default;

void IcuCodePage::BuildSingleByteTables() {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter_.get(), StopOnUndefined, nullptr, nullptr, nullptr, &status);
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    UChar out[4];
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(converter_.get(), out, 4, &byte, 1, &status);
    to_wide_[b] = (U_SUCCESS(status) && n == 1) ? out[0] : kUndefined;
    // Bytes 00-7F are ASCII in every page we serve; ICU's IBM tables swap 1A, 1C and 7F.
    if (b < 0x80) to_wide_[b] = static_cast<char16_t>(b);
  }
  for (const auto& fix : kByteFixes) {
    if (fix.code_page == code_page_) to_wide_[fix.byte] = fix.published;
  }
  for (int b = 0x80; b < 256; ++b) {
    if (windows_only_[b] != 0) to_wide_[b] = windows_only_[b];
  }
  for (int b = 0; b < 256; ++b) {
    if (to_wide_[b] != kUndefined) to_byte_.emplace(to_wide_[b], static_cast<unsigned char>(b));
  }
}

void IcuCodePage::BuildLowRangeFix() {
  // ICU's table for 932 swaps the control codes 1A, 1C and 7F as the IBM tables do.
  for (int c = 0; c < 128; ++c) low_fix_[c] = static_cast<char16_t>(c);
  for (int b = 0; b < 128; ++b) {
    const char byte = static_cast<char>(b);
    UChar out[4];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(converter_.get(), out, 4, &byte, 1, &status);
    if (U_SUCCESS(status) && n == 1 && out[0] < 0x80) low_fix_[out[0]] = static_cast<char16_t>(b);
  }
}

ByteString IcuCodePage::IcuEncode(const char16_t* text, size_t length) {
  std::lock_guard lock(mutex_);
  const auto* source = reinterpret_cast<const UChar*>(text);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size =
      ucnv_fromUChars(converter_.get(), nullptr, 0, source, static_cast<int32_t>(length), &status);
  if (size <= 0) return ByteString();
  ByteString out(static_cast<size_t>(size), '\0');
  status = U_ZERO_ERROR;
  ucnv_fromUChars(converter_.get(), out.data(), size, source, static_cast<int32_t>(length),
                  &status);
  return U_FAILURE(status) ? ByteString(1, kDefaultChar) : out;
}

WideText IcuCodePage::IcuDecode(const ByteString& bytes) {
  std::lock_guard lock(mutex_);
  UErrorCode status = U_ZERO_ERROR;
  const int32_t size = ucnv_toUChars(converter_.get(), nullptr, 0, bytes.data(),
                                     static_cast<int32_t>(bytes.size()), &status);
  if (size <= 0) return WideText();
  std::vector<UChar> out(static_cast<size_t>(size));
  status = U_ZERO_ERROR;
  ucnv_toUChars(converter_.get(), out.data(), size, bytes.data(),
                static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return WideText(bytes.size(), kUndefined);
  return WideText(out.begin(), out.end());
}

// Code page 1258 writes most Vietnamese letters as a base letter and a combining tone mark:
// decompose the character, fold into the base the marks for which the page has a precomposed
// letter (e.g. e + circumflex -> ê), and write the rest as combining marks.
bool IcuCodePage::EncodeByDecomposition(char32_t c, ByteString& out) const {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return false;
  UChar buffer[16];
  const int32_t length = unorm2_getDecomposition(nfd, static_cast<UChar32>(c), buffer, 16, &status);
  if (U_FAILURE(status) || length <= 0) return false;
  std::vector<UChar32> marks;
  for (int32_t i = 0; i < length;) {
    UChar32 cp;
    U16_NEXT(buffer, i, length, cp);
    marks.push_back(cp);
  }
  UChar32 base = marks.front();
  marks.erase(marks.begin());
  const auto maps = [this](UChar32 cp) { return cp <= 0xFFFF && to_byte_.count(char16_t(cp)); };
  for (bool folded = true; folded;) {
    folded = false;
    for (size_t j = 0; j < marks.size() && !folded; ++j) {
      // A mark may join the base only if no earlier mark of the same class stands between.
      bool blocked = false;
      for (size_t k = 0; k < j; ++k) {
        blocked |= u_getCombiningClass(marks[k]) == u_getCombiningClass(marks[j]);
      }
      const UChar32 composed = unorm2_composePair(nfc, base, marks[j]);
      if (!blocked && composed >= 0 && maps(composed)) {
        base = composed;
        marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(j));
        folded = true;
      }
    }
  }
  if (!maps(base)) return false;
  for (UChar32 mark : marks) {
    if (!maps(mark)) return false;
  }
  out.push_back(static_cast<char>(to_byte_.at(char16_t(base))));
  for (UChar32 mark : marks) out.push_back(static_cast<char>(to_byte_.at(char16_t(mark))));
  return true;
}

void IcuCodePage::EncodeSingleByte(const WideText& text, ByteString& out) {
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    UChar32 cp;
    U16_NEXT(text.data(), i, text.size(), cp);
    if (cp <= 0xFFFF) {
      auto found = to_byte_.find(static_cast<char16_t>(cp));
      if (found != to_byte_.end()) {
        out.push_back(static_cast<char>(found->second));
        continue;
      }
    }
    if (decompose_ && EncodeByDecomposition(static_cast<char32_t>(cp), out)) continue;
    // Not in the table: ICU's best fit, else the default character.
    const ByteString fitted = IcuEncode(text.data() + start, i - start);
    out.push_back(fitted.size() == 1 ? fitted[0] : kDefaultChar);
  }
}

void IcuCodePage::EncodeDoubleByte(const WideText& text, ByteString& out) {
  out.reserve(text.size() * 2);
  // ASCII goes straight through (ICU's 932 swaps 1A, 1C and 7F), and so do the characters of
  // the single bytes only Windows defines; ICU converts the runs between them.
  const auto single_byte = [this](char16_t c) -> int {
    if (c < 0x80) return c;
    const auto found = windows_only_byte_.find(c);
    return found != windows_only_byte_.end() ? found->second : -1;
  };
  for (size_t i = 0; i < text.size();) {
    if (const int byte = single_byte(text[i]); byte >= 0) {
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && single_byte(text[i]) < 0) ++i;
    out += IcuEncode(text.data() + start, i - start);
  }
}

ByteString IcuCodePage::Encode(const WideText& text) {
  ByteString out;
  if (single_byte_) {
    EncodeSingleByte(text, out);
  } else {
    EncodeDoubleByte(text, out);
  }
  return out;
}

WideText IcuCodePage::Decode(const ByteString& bytes) {
  if (single_byte_) {
    WideText out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      out[i] = to_wide_[static_cast<unsigned char>(bytes[i])];
    }
    return out;
  }
  WideText out = IcuDecode(bytes);
  for (char16_t& c : out) {
    if (c < 0x80) c = low_fix_[c];
  }
  return out;
}

}  // namespace vistrel
