/*
 * Goes through the loaded configuration's warnings in order and logs each as an error.
 */
#include "window/ConfigWarnings.h"

#include "support/VistrelConfig.h"
#include "window/VistrelMain.h"

namespace vistrel {

void LogConfigWarnings(TfrmVistrelMain& window) {
  for (const WideText& warning : Config().warnings) window.ShowLogOnRichEdit(warning, true);
}

}  // namespace vistrel
