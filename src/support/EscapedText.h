#pragma once
// Text shown to a person (a terminal, a message, a log) that came from outside: a file's or a
// port's name, a settings file's text. Its control characters (C0, DEL and C1) are written as
// \u00XX, so that what a name or a file holds is shown and never acted on (an escape sequence
// that clears the screen or sets a terminal's title, a bell); on a system where names are bytes,
// a byte that is no part of a UTF-8 character is written as \xNN.

#include <string>
#include <string_view>

#include "support/types.h"

namespace vistrel {

enum class EscapeFor {
  kName,        // a name in a message: control characters only
  kQuotedText,  // text shown between quotes: the quote and the backslash as \" and \\ too
  kJsonText,    // JSON a JSON writer made: it escaped C0 in its strings, and its line breaks
                // and indent stay; DEL and C1 are left to do
};

std::string EscapeControls(std::string_view utf8, EscapeFor form = EscapeFor::kName);
WideText EscapeControls(const WideText& text, EscapeFor form = EscapeFor::kName);

}  // namespace vistrel
