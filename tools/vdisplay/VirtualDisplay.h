#pragma once
// The virtual display: a customer display played on a pseudo-terminal pair, as a product feature
// (a person can watch what the tool sends) and as the tool's test peer.
//
// It opens the pair, advertises the port under its name (a link in the folder of advertised
// ports, which ListSerialPorts and CommOpen read, bound to this process by its owner lock), and
// runs two threads: a reader that takes the bytes off the line no faster than the display's baud
// rate lets them arrive and offers them to the chain of command handlers under the display's
// lock, and a paced writer that sends the handlers' answers at the display's baud rate. A tool
// that writes faster than the line only fills the pty's buffer, as it would fill a UART's. Bytes
// that arrive while the tool's side of the line is set to another rate than the display's are
// line garbage, as a real display would see them, and are logged and dropped.
//
// The one-shot commands are built in. Handlers added with AddHandler (the framed protocol) are
// offered the bytes first, in the order added.
//
// With a state file the display keeps its settings and flash rows over a restart of the program:
// Start reads the file (a power-on with the kept state: the kept baud rate, the welcome message)
// or makes it, and the reader writes it again whenever the kept part changes (StateFile.h).
// Without one the settings live as long as the object. Either way Restart Display brings the
// display back at its kept baud rate with the welcome message on the screen, its scrolling lines
// moving one column every kWelcomeScrollStepMs on the display's clock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CommandHandler.h"
#include "DisplayState.h"
#include "LinePacer.h"
#include "OneShotHandler.h"
#include "PacedWriter.h"
#include "Pty.h"
#include "serial/PortDirectory.h"
#include "support/clock.h"

namespace vistrel::vdisplay {

struct VirtualDisplayOptions {
  std::string name = "VIRTUAL1";
  int baud_rate = 9600;
  std::string model;
  Faults faults;
  // The time the display takes to write a received block into flash before it asks for the next.
  int flash_write_ms = 0;
  // The highest rate the link speed switch takes; a switch to a higher one is ignored.
  int max_link_rate = kMaxLinkRate;
  // The display's own time (pacing and the idle line); nullptr: the real clock. It is not the
  // program's clock seam: a test may put the tool on virtual time while the display runs on.
  Clock* clock = nullptr;
  // The file its kept state lives in; empty: none (the state lives as long as the object).
  std::string state_file;
};

// No byte for this long ends a command that carries no terminator.
inline constexpr std::chrono::milliseconds kLineIdleTime{20};
// Bytes a handler still waits on after this much silence are logged as "incomplete" and dropped.
inline constexpr std::chrono::milliseconds kStaleInputTime{500};

class VirtualDisplay {
 public:
  explicit VirtualDisplay(VirtualDisplayOptions options = {});
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  void AddHandler(std::shared_ptr<CommandHandler> handler);

  // Reads (or makes) the state file, opens the line, advertises it and starts the threads; false
  // with a reason (a state file that cannot be read names the file and what is wrong with it).
  bool Start(std::string& error);
  // Stops the threads, removes the advertised link and closes the line (the tool's side sees the
  // device vanish). Safe to call more than once.
  void Stop();
  bool Running() const { return running_; }

  const std::string& Name() const { return options_.name; }
  const std::string& PortPath() const { return pty_.SlavePath(); }
  const std::string& LinkPath() const { return advert_.LinkPath(); }

  DisplayState State() const;
  void SetFaults(const Faults& faults);
  void SetModel(const std::string& model);
  // Sets the display's own rate at once (a handler's change waits for queued answers).
  void SetBaudRate(int baud);
  // Waits until the predicate holds for the state, at most the timeout; true when it held.
  bool WaitFor(const std::function<bool(const DisplayState&)>& predicate,
               std::chrono::milliseconds timeout) const;
  // While paused the display takes nothing off the line, so the tool's writes back up.
  void PauseReading(bool paused) { paused_ = paused; }
  // True while answers are queued or going out.
  bool Sending() const { return writer_.Busy(); }

 private:
  class Link final : public DisplayLink {
   public:
    explicit Link(VirtualDisplay& display) : display_(display) {}
    // An answer is ready as long after the last byte it answers was heard as the display took to
    // make it, however late the reader woke from its wait on the line.
    void Send(const ByteString& bytes) override {
      display_.writer_.Queue(bytes, display_.clock_.Now() - display_.woke_late_);
    }
    void SetBaudRate(int baud) override { display_.writer_.QueueRateChange(baud); }
    void HoldQuiet(int ms) override { display_.writer_.QueuePause(ms); }
    void SendLater(const ByteString& bytes, int delay_ms) override {
      display_.writer_.QueueLater(bytes, delay_ms);
    }
    bool LineIdle() const override { return display_.QuietFor(kLineIdleTime); }

   private:
    VirtualDisplay& display_;
  };

  int BaudRate() const;
  void ReadLoop();
  void TakeBytes(const ByteString& bytes, std::chrono::nanoseconds woke_late);
  void CheckIdleLine();
  void ScrollWelcomeWhenDue();
  void KeepState();  // with mutex_ held
  bool PowerOnFromStateFile(std::string& error);
  void RunChain();  // with mutex_ held
  Decoded Offer();  // with mutex_ held
  bool QuietFor(std::chrono::milliseconds span) const;

  VirtualDisplayOptions options_;
  SystemClock system_clock_;
  Clock& clock_;
  // The line's two directions: the tool's bytes to the display, the display's to the tool.
  LinePacer to_display_{clock_};
  LinePacer to_tool_{clock_};
  Pty pty_;
  AdvertisedPort advert_;
  PacedWriter writer_;
  Link link_{*this};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  DisplayState state_;
  ByteString pending_;
  // How much later than the line brought them the reader took the bytes being decoded (0 when
  // none are: commands that end on an idle line).
  std::chrono::nanoseconds woke_late_{0};
  bool idle_chain_run_ = false;
  std::string kept_json_;  // the kept state as last written to the state file
  std::chrono::nanoseconds last_scroll_{0};
  std::vector<std::shared_ptr<CommandHandler>> handlers_;
  OneShotHandler one_shot_;

  std::atomic<bool> running_{false};
  std::atomic<bool> paused_{false};
  std::atomic<int64_t> last_byte_ns_{0};
  std::thread reader_;
};

// All bytes the display has received, in order (the byte log joined), but for line garbage.
ByteString ReceivedBytes(const DisplayState& state);

// The byte log's entries the display could not decode (by their kind): control codes no command
// knows, printable bytes no handler claimed, line garbage (bytes at another rate), commands left
// incomplete or dropped unterminated.
std::vector<LogEntry> UndecodedEntries(const DisplayState& state);
// Those entries, one a line (bytes in hex), for a test's failure message; empty when none.
std::string UndecodedText(const DisplayState& state);

}  // namespace vistrel::vdisplay
