#include "support/CodePageCheck.h"

#include <algorithm>

#include "support/untPublic.h"

namespace vistrel {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsCombiningMark(char16_t c) { return c >= 0x0300 && c <= 0x036F; }

// The character starting at index: one unit, or two for a surrogate pair.
WideText CharacterAt(const WideText& text, size_t index) {
  const bool pair =
      IsHighSurrogate(text[index]) && index + 1 < text.size() && IsLowSurrogate(text[index + 1]);
  return text.substr(index, pair ? 2 : 1);
}

// What the display reads back is the character itself, or (pages that decompose) the character's
// base letter followed by combining marks, which the display puts together again.
bool ComesBackAsItself(const WideText& character, const WideText& back) {
  if (back == character) return true;
  if (back.size() < 2 || back.front() == u'?') return false;
  return std::all_of(back.begin() + 1, back.end(), IsCombiningMark);
}

bool IsHeld(const WideText& character, int code_page) {
  const ByteString bytes = WideToCodePage(character, code_page);
  return ComesBackAsItself(character, CodePageToWide(bytes, code_page));
}

}  // namespace

std::vector<WideText> CharactersNotInCodePage(const WideText& text, int code_page) {
  std::vector<WideText> lacking;
  std::vector<WideText> checked;
  for (size_t i = 0; i < text.size();) {
    const WideText character = CharacterAt(text, i);
    i += character.size();
    if (std::find(checked.begin(), checked.end(), character) != checked.end()) continue;
    checked.push_back(character);
    if (!IsHeld(character, code_page)) lacking.push_back(character);
  }
  return lacking;
}

WideText JoinCharacters(const std::vector<WideText>& characters) {
  WideText joined;
  for (const WideText& character : characters) {
    if (!joined.empty()) joined += u' ';
    joined += character;
  }
  return joined;
}

}  // namespace vistrel
