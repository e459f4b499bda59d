#pragma once
// The two kinds of text the program moves around.
//
// ByteString: 8-bit bytes of any value. Everything that crosses the serial line, file contents,
// frames and text already encoded in a display code page.
// WideText: the window's UTF-16 text; it reaches a display only through a code-page conversion.

#include <cstdint>
#include <string>

namespace vistrel {

using ByteString = std::string;
using WideText = std::u16string;

// UTF-8 source text to WideText and back; for literals, logs and the command line.
WideText Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const WideText& wide);

}  // namespace vistrel
