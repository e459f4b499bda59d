#include "TraceFile.h"

#include <chrono>

#include "support/EscapedText.h"
#include "support/FilePaths.h"
#include "support/VistrelConfig.h"

namespace vistrel::cli {

namespace {

// "12:04:05.123  #  212 trace lines dropped: the trace's reader did not keep up"
std::string DroppedLine(uint64_t count) {
  return TraceTimeText(std::chrono::system_clock::now()) + "  #  " + std::to_string(count) +
         " trace lines dropped: the trace's reader did not keep up\n";
}

}  // namespace

TraceFile::~TraceFile() {
  if (attached_) DetachLineTraceSink(this);  // no call into this sink runs past here
}

bool TraceFile::Open(const std::string& utf8_path, std::string& error) {
  std::string reason;
  if (IsProgramConfigFile(PathFromUtf8(utf8_path))) {
    error = "cannot write the trace file " + EscapeControls(utf8_path) + ": " +
            kProgramConfigFileReason;
    return false;
  }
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTraceDrainMs);
  for (;;) {
    Flush();
    NoteDropped();
    if ((pending_.empty() && dropped_ == 0) || !failure_.empty()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !file_.WaitWritable(static_cast<int>(left.count()))) break;
  }
  const uint64_t dropped = dropped_total_ + dropped_;
  const bool untaken = !pending_.empty();
  std::string reason;
  const bool closed = file_.Close(reason);
  if (!failure_.empty()) reason = failure_;
  if (closed && failure_.empty() && dropped == 0 && !untaken) return true;
  error = "cannot write the trace file " + EscapeControls(path_) + ": ";
  if (!failure_.empty() || !closed) {
    error += reason;
  } else if (dropped > 0) {
    error += std::to_string(dropped) + " lines were dropped, its reader did not keep up";
  } else {
    error += "its reader did not take the last lines";
  }
  return false;
}

void TraceFile::OnLineTrace(const LineTraceEntry& entry) {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) return;  // the first failure is kept and reported by Finish
  Flush();
  NoteDropped();
  if (dropped_ > 0 || pending_.size() + entry.line.size() + 1 > kTraceBufferBytes) {
    ++dropped_;
    return;
  }
  pending_ += entry.line;
  pending_ += '\n';
  Flush();
}

// Hands the reader what it takes now.
void TraceFile::Flush() {
  while (!pending_.empty() && failure_.empty()) {
    size_t written = 0;
    std::string reason;
    if (!file_.WriteSome(pending_, written, reason)) {
      failure_ = reason;
      return;
    }
    if (written == 0) return;  // the reader takes nothing now
    pending_.erase(0, written);
  }
}

// Once there is room again, the count of the lines dropped goes in as a line of its own.
void TraceFile::NoteDropped() {
  if (dropped_ == 0) return;
  const std::string note = DroppedLine(dropped_);
  if (pending_.size() + note.size() > kTraceBufferBytes) return;
  pending_ += note;
  dropped_total_ += dropped_;
  dropped_ = 0;
  Flush();
}

}  // namespace vistrel::cli
