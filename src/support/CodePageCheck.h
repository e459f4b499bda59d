#pragma once
// The code-page check: which characters of a text a code page cannot hold, so that the window and
// the command-line tool can say so before the text goes out as replacements. It only tells: the
// text is still converted as WideToCodePage converts it.

#include <vector>

#include "support/types.h"

namespace vistrel {

// The characters of the text that do not come back from the code page as themselves (those that
// go out as '?' or as a look-alike), each once, in the order they first appear. A character is one
// UTF-16 unit or one surrogate pair. A character the code page writes as a base letter and a
// combining mark (Vietnamese, 1258) is held. Empty for an empty text.
std::vector<WideText> CharactersNotInCodePage(const WideText& text, int code_page);

// The characters joined by single blanks: "你 好".
WideText JoinCharacters(const std::vector<WideText>& characters);

}  // namespace vistrel
