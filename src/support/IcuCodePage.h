#pragma once
// Linux half of the code-page conversions: one Windows code page served by an ICU converter,
// corrected where ICU's tables part from the published Windows/IBM mappings. Used only by
// untPublic_codepage_posix.cpp, which keeps one of these per code page.

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "support/types.h"

struct UConverter;

namespace vistrel {

class IcuCodePage {
 public:
  // The converter of a code page, or none for a code page this program does not convert with
  // (or one ICU cannot open).
  static std::unique_ptr<IcuCodePage> Open(int code_page);
  ~IcuCodePage();
  IcuCodePage(const IcuCodePage&) = delete;
  IcuCodePage& operator=(const IcuCodePage&) = delete;

  // Characters the code page lacks become '?'. Safe to call from several threads.
  ByteString Encode(const WideText& text);
  // Bytes the code page does not define become U+FFFD; those that only the Windows tables define
  // (mostly private-use characters) read as there. Safe to call from several threads.
  WideText Decode(const ByteString& bytes);

  // The character Windows reads a single byte as where the published tables have none (0: none).
  char16_t WindowsOnlyCharacter(unsigned char byte) const { return windows_only_[byte]; }

 private:
  IcuCodePage(int code_page, bool single_byte);
  bool OpenConverter(const char* icu_name);
  struct ConverterCloser {
    void operator()(UConverter* converter) const;
  };

  void BuildSingleByteTables();
  void BuildLowRangeFix();
  void BuildWindowsOnlyBytes();
  bool EncodeByDecomposition(char32_t c, ByteString& out) const;
  ByteString IcuEncode(const char16_t* text, size_t length);
  WideText IcuDecode(const ByteString& bytes);
  void EncodeSingleByte(const WideText& text, ByteString& out);
  void EncodeDoubleByte(const WideText& text, ByteString& out);

  int code_page_;
  bool single_byte_ = false;
  bool decompose_ = false;  // 1258: Vietnamese letters are written as base letter + tone mark
  std::mutex mutex_;        // guards converter_: an ICU converter keeps state while it works
  std::unique_ptr<UConverter, ConverterCloser> converter_;
  // Single-byte pages: byte -> character, and back (built once, read without the lock).
  std::array<char16_t, 256> to_wide_{};
  std::unordered_map<char16_t, unsigned char> to_byte_;
  // Double-byte pages: the character ICU gives for each byte 00-7F -> the character the byte is.
  std::array<char16_t, 128> low_fix_{};
  // Single bytes only the Windows tables define, and back (double-byte pages; the single-byte
  // pages have them in their tables).
  std::array<char16_t, 256> windows_only_{};
  std::unordered_map<char16_t, unsigned char> windows_only_byte_;
};

}  // namespace vistrel
