#pragma once
// The texts the window adds beyond its captions (the refusals, the Exit question, the preview
// hints, Detect's progress), in the interface language (CurrentUiLanguage). They come from the
// caption table, each row named txt_...

#include <QString>
#include <string_view>

namespace vistrel {

// The text of the caption table's row of that name in the interface language; empty for a name
// the table does not hold.
QString InterfaceText(std::string_view name);

}  // namespace vistrel
