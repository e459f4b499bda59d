#pragma once
// A download job against the strict test display on a pty, in real time: the display, the job,
// its test host and the message boxes, and files to download.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "JobTestHost.h"
#include "VirtualDisplayFixture.h"
#include "catalogue/FlashCatalogue.h"
#include "serial/PortHandles.h"
#include "support/untPublic.h"

namespace vistrel::test {

inline constexpr int kOperatorBaud = 9600;

// The content of a test file of `size` bytes; it depends on the seed.
inline ByteString FileContent(size_t size, int seed) {
  ByteString bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256 + seed) & 0xFF);
  return bytes;
}

class DownloadJobFixture : public ::testing::Test {
 protected:
  // A fresh display (the one before goes first, its strictness checked).
  void StartDisplay(const vdisplay::Faults& faults = {}, int flash_write_ms = 0,
                    int max_link_rate = vdisplay::kMaxLinkRate) {
    static int counter = 0;
    display_ = nullptr;
    strict_display_.reset();
    vdisplay::VirtualDisplayOptions options;
    options.name = "VJOB" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    options.baud_rate = kOperatorBaud;
    options.faults = faults;
    options.flash_write_ms = flash_write_ms;
    options.max_link_rate = max_link_rate;
    strict_display_ = std::make_unique<testing::TestDisplay>(options);
    ASSERT_TRUE(strict_display_->started()) << strict_display_->error();
    if (undecoded_expected_) strict_display_->ExpectUndecodedBytes();
    display_ = &**strict_display_;
    CurrentPortName = Utf8ToWide(display_->PortPath());
    CurrentBaudRate = kOperatorBaud;
  }

  // The test sends bytes the display cannot decode on purpose (to every display it starts).
  void ExpectUndecodedBytes() {
    undecoded_expected_ = true;
    if (strict_display_) strict_display_->ExpectUndecodedBytes();
  }

  void MakeJob(DownloadJobOptions options = {}) {
    job_ = std::make_unique<DownloadJob>(host_, std::move(options));
    host_.Attach(job_.get());
  }

  void TearDown() override {
    job_.reset();
    CloseLinkPort();
    display_ = nullptr;
    strict_display_.reset();
    for (const auto& path : files_) std::filesystem::remove(path);
  }

  // A file of `size` bytes whose content depends on the seed.
  std::string MakeFile(size_t size, int seed) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("vistrel_job_" + std::to_string(getpid()) + "_" + std::to_string(files_.size()) + ".bin"))
            .string();
    std::ofstream(path, std::ios::binary) << FileContent(size, seed);
    files_.push_back(path);
    return path;
  }

  static uint32_t AddressOf(int position) {
    return static_cast<uint32_t>(HexToInt(FlashAddressDigits(FlashFileAt(position))));
  }

  // What the display stored at the address (empty when nothing).
  ByteString Stored(uint32_t address) const {
    const vdisplay::DisplayState state = display_->State();
    const auto found = state.flash.find(address);
    return found == state.flash.end() ? ByteString() : found->second;
  }

  bool DisplayBackAt(int baud) const {
    return display_->WaitFor(
        [baud](const vdisplay::DisplayState& s) { return s.baud_rate == baud; },
        std::chrono::milliseconds(2000));
  }

  std::unique_ptr<testing::TestDisplay> strict_display_;
  vdisplay::VirtualDisplay* display_ = nullptr;  // the strict display's own
  JobTestHost host_;
  MessageRecorder boxes_;
  std::unique_ptr<DownloadJob> job_;
  std::vector<std::string> files_;
  bool undecoded_expected_ = false;
};

}  // namespace vistrel::test
