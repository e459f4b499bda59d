#include "VirtualDisplay.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "FaultLayer.h"
#include "Screen.h"
#include "StateFile.h"
#include "support/untPublic.h"

namespace vistrel::vdisplay {
namespace {

constexpr int kReadPollMs = 5;  // the reader's bound on each wait for the line
constexpr size_t kReadChunk = 4096;

}  // namespace

VirtualDisplay::VirtualDisplay(VirtualDisplayOptions options)
    : options_(std::move(options)),
      clock_(options_.clock != nullptr ? *options_.clock : system_clock_) {
  state_.baud_rate = options_.baud_rate;
  state_.power_on_baud_rate = options_.baud_rate;
  state_.model = options_.model;
  state_.faults = options_.faults;
  to_display_.Facing(to_tool_);
  to_tool_.Facing(to_display_);
}

VirtualDisplay::~VirtualDisplay() { Stop(); }

void VirtualDisplay::AddHandler(std::shared_ptr<CommandHandler> handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

bool VirtualDisplay::Start(std::string& error) {
  if (running_) return true;
  if (!PowerOnFromStateFile(error)) return false;
  {
    // A display that a download left at its transfer rate (its tool killed mid-file) comes up
    // there, its kept rate unchanged.
    std::lock_guard lock(mutex_);
    state_.baud_rate = LineRateAtStart(state_.faults, state_.baud_rate);
  }
  if (!pty_.Open(BaudRate(), error)) return false;
  if (!advert_.Advertise(options_.name, pty_.SlavePath(), error)) {
    pty_.Close();
    return false;
  }
  running_ = true;
  writer_.Start(
      pty_.Master(), clock_, to_tool_, [this] { return BaudRate(); },
      [this](int baud) { SetBaudRate(baud); });
  reader_ = std::thread([this] { ReadLoop(); });
  return true;
}

// A kept state is a power-on: the kept rate, the welcome message. A file that is not there yet is
// made with the state the display starts with.
bool VirtualDisplay::PowerOnFromStateFile(std::string& error) {
  if (options_.state_file.empty()) return true;
  std::lock_guard lock(mutex_);
  std::error_code ec;
  if (std::filesystem::exists(options_.state_file, ec)) {
    std::string problem;
    if (!ReadStateFile(options_.state_file, state_, problem)) {
      error = "state file " + problem;
      return false;
    }
    PowerOn(state_);
  }
  kept_json_ = KeptStateJson(state_).dump();
  if (!WriteStateFile(options_.state_file, state_, error)) return false;
  return true;
}

void VirtualDisplay::KeepState() {
  if (options_.state_file.empty()) return;
  std::string now = KeptStateJson(state_).dump();
  if (now == kept_json_) return;
  kept_json_ = std::move(now);
  std::string problem;
  state_.state_file_error.clear();
  if (!WriteStateFile(options_.state_file, state_, problem)) state_.state_file_error = problem;
}

void VirtualDisplay::Stop() {
  const bool was_running = running_.exchange(false);
  advert_.Withdraw();
  if (reader_.joinable()) reader_.join();
  writer_.Stop();
  if (was_running) pty_.Close();
  changed_.notify_all();
}

int VirtualDisplay::BaudRate() const {
  std::lock_guard lock(mutex_);
  return state_.baud_rate;
}

DisplayState VirtualDisplay::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void VirtualDisplay::SetFaults(const Faults& faults) {
  {
    std::lock_guard lock(mutex_);
    state_.faults = faults;
  }
  changed_.notify_all();
}

void VirtualDisplay::SetModel(const std::string& model) {
  {
    std::lock_guard lock(mutex_);
    state_.model = model;
  }
  changed_.notify_all();
}

void VirtualDisplay::SetBaudRate(int baud) {
  {
    std::lock_guard lock(mutex_);
    state_.baud_rate = baud;
  }
  changed_.notify_all();
}

bool VirtualDisplay::WaitFor(const std::function<bool(const DisplayState&)>& predicate,
                             std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return predicate(state_); });
}

bool VirtualDisplay::QuietFor(std::chrono::milliseconds span) const {
  return clock_.Now() - std::chrono::nanoseconds(last_byte_ns_.load()) >= span;
}

// Takes what the tool wrote off the line a slice at a time and hands each slice on once the line
// has carried it, so the display sees bytes no sooner than the line brings them.
void VirtualDisplay::ReadLoop() {
  PaceFinely();
  char buffer[kReadChunk];
  while (running_) {
    if (paused_) {
      clock_.SleepMs(kReadPollMs);
      continue;
    }
    pollfd entry{pty_.Master(), POLLIN, 0};
    const int ready = poll(&entry, 1, kReadPollMs);
    if (ready > 0 && (entry.revents & POLLIN) != 0) {
      const int rate = BaudRate();
      const ssize_t n = read(pty_.Master(), buffer, std::min(sizeof buffer, SliceBytes(rate)));
      if (n > 0) {
        to_display_.Pass(static_cast<size_t>(n), rate);
        TakeBytes(ByteString(buffer, static_cast<size_t>(n)),
                  clock_.Now() - to_display_.LineFree());
      }
    } else if (ready > 0) {
      clock_.SleepMs(kReadPollMs);  // a hang-up or error is reported at once: do not spin on it
    }
    CheckIdleLine();
    ScrollWelcomeWhenDue();
  }
}

void VirtualDisplay::ScrollWelcomeWhenDue() {
  const auto now = clock_.Now();
  if (now - last_scroll_ < std::chrono::milliseconds(kWelcomeScrollStepMs)) return;
  last_scroll_ = now;
  bool moved = false;
  {
    std::lock_guard lock(mutex_);
    moved = ScrollWelcome(state_);
  }
  if (moved) changed_.notify_all();
}

void VirtualDisplay::TakeBytes(const ByteString& bytes, std::chrono::nanoseconds woke_late) {
  const int peer_rate = pty_.PeerBaudRate();
  {
    std::lock_guard lock(mutex_);
    if (peer_rate != state_.baud_rate) {
      state_.log.push_back({bytes, "line garbage", LogKind::kLineGarbage});
    } else if (state_.deaf) {
      state_.log.push_back({bytes, "deaf", LogKind::kLineGarbage});
    } else {
      pending_ += bytes;
      last_byte_ns_ = clock_.Now().count();
      idle_chain_run_ = false;
      woke_late_ = std::max(woke_late, std::chrono::nanoseconds::zero());
      RunChain();
      woke_late_ = std::chrono::nanoseconds::zero();
      KeepState();
    }
  }
  changed_.notify_all();
}

// Commands without a terminator complete when the line falls idle; what a handler still waits on
// long after is dropped so the next command starts clean.
void VirtualDisplay::CheckIdleLine() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty() || !QuietFor(kLineIdleTime)) return;
    if (!idle_chain_run_) {
      idle_chain_run_ = true;
      RunChain();
      KeepState();
    }
    if (!pending_.empty() && QuietFor(kStaleInputTime)) {
      state_.log.push_back({pending_, "incomplete", LogKind::kIncomplete});
      pending_.clear();
    }
  }
  changed_.notify_all();
}

Decoded VirtualDisplay::Offer() {
  for (const auto& handler : handlers_) {
    Decoded decoded = handler->Decode(pending_, state_, link_);
    if (decoded.kind != Decoded::NoMatch) return decoded;
  }
  return one_shot_.Decode(pending_, state_, link_);
}

void VirtualDisplay::RunChain() {
  while (!pending_.empty()) {
    Decoded decoded = Offer();
    if (decoded.kind == Decoded::NeedMore) return;
    if (decoded.kind == Decoded::Consumed) {
      const size_t n = std::clamp<size_t>(decoded.length, 1, pending_.size());
      state_.log.push_back(
          {pending_.substr(0, n), std::move(decoded.description), decoded.log_kind});
      pending_.erase(0, n);
      continue;
    }
    // No handler knows the bytes. Printable ones stand where a command was expected (the text
    // decoder takes every other printable run): the run is kept in the log as unclaimed, once the
    // line has gone quiet if it reaches the end of what came, and not shown. A control code is
    // kept in the log as unknown.
    if (IsPrintable(static_cast<unsigned char>(pending_[0]))) {
      const size_t n = PrintableRunLength(pending_);
      if (n == pending_.size() && !QuietFor(kLineIdleTime)) return;
      state_.log.push_back({pending_.substr(0, n), "unclaimed", LogKind::kUnclaimed});
      pending_.erase(0, n);
    } else {
      state_.log.push_back({pending_.substr(0, 1), "unknown", LogKind::kUnknown});
      pending_.erase(0, 1);
    }
  }
}

std::vector<LogEntry> UndecodedEntries(const DisplayState& state) {
  std::vector<LogEntry> undecoded;
  for (const LogEntry& entry : state.log) {
    if (Undecoded(entry.kind)) undecoded.push_back(entry);
  }
  return undecoded;
}

std::string UndecodedText(const DisplayState& state) {
  std::string text;
  for (const LogEntry& entry : UndecodedEntries(state)) {
    text += entry.command + ": " + BytesToHex(entry.bytes) + "\n";
  }
  return text;
}

ByteString ReceivedBytes(const DisplayState& state) {
  ByteString all;
  for (const auto& entry : state.log) {
    if (entry.kind != LogKind::kLineGarbage) all += entry.bytes;
  }
  return all;
}

}  // namespace vistrel::vdisplay
