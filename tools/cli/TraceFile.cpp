#include "TraceFile.h"

#include "support/EscapedText.h"

namespace vistrel::cli {

TraceFile::~TraceFile() {
  if (attached_) DetachLineTraceSink(this);  // no call into this sink runs past here
}

bool TraceFile::Open(const std::string& utf8_path, std::string& error) {
  std::string reason;
  if (!file_.Create(utf8_path, reason)) {
    error = "cannot write the trace file " + EscapeControls(utf8_path) + ": " + reason;
    return false;
  }
  path_ = utf8_path;
  AttachLineTraceSink(this);
  attached_ = true;
  return true;
}

bool TraceFile::Finish(std::string& error) {
  if (!attached_) return true;
  DetachLineTraceSink(this);  // the lines held back come here first
  attached_ = false;
  std::lock_guard lock(mutex_);
  std::string reason;
  if (file_.Close(reason)) return true;
  error = "cannot write the trace file " + EscapeControls(path_) + ": " + reason;
  return false;
}

void TraceFile::OnLineTrace(const LineTraceEntry& entry) {
  std::lock_guard lock(mutex_);
  std::string ignored;  // the first failure is kept and reported by Finish
  file_.Write(entry.line + '\n', ignored);
}

}  // namespace vistrel::cli
