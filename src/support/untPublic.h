#pragma once
// Small shared conversions: hexadecimal text to numbers and bytes and back, bit tests on setting
// bytes, a search in a list of byte strings, the block padding of the handshake, and wide text to
// and from the bytes of a Windows code page (the way text reaches a display).
//
// The hex parsers raise HexError ("Error: not a Hex String"); HexTextToInt raises ConvertError
// (the standard integer conversion error). The code-page conversions never fail visibly.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "support/types.h"

namespace vistrel {

class HexError : public std::runtime_error {
 public:
  HexError() : std::runtime_error("Error: not a Hex String") {}
};

// The conversion error of the decimal-or-hexadecimal integer parser; the message names the text,
// as in "'XYZ' is not a valid integer value".
class ConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int32_t HexToInt(const ByteString& hex);
ByteString HexToBytes(const ByteString& hex);
ByteString BytesToHex(const ByteString& bytes);
int32_t HexTextToInt(const ByteString& hex);
ByteString IntToHexText(uint32_t value, uint8_t min_digits);
ByteString IntToHexPadded(int32_t value, int byte_count);
int IndexOfText(const std::vector<ByteString>& items, int last_index, const ByteString& text);
bool IntToBool(int value);
bool GetBit(uint8_t value, int bit_number);
void SetBit(uint8_t& value, int bit_number, bool on);

ByteString Pkcs7Pad(const ByteString& data);
ByteString Pkcs7Unpad(const ByteString& data);

// Windows code-page conversions (the platform layer: ICU on Linux, the system on Windows).
// Characters the code page lacks become '?'; bytes it does not define become U+FFFD on Linux and
// the code page's default character on Windows. An empty text converts with its terminating zero
// (one zero byte, one zero character). A code page that cannot be converted with lacks every
// character: each character becomes '?', and so does each byte.
ByteString WideToCodePage(const WideText& text, int code_page);
WideText CodePageToWide(const ByteString& bytes, int code_page);
// True when the conversions serve the code page (UTF-8, 65001, included).
bool CodePageIsConvertible(int code_page);

}  // namespace vistrel
