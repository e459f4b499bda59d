#pragma once
// The tool's side of a test over a raw pty: the current port is the pty's slave, and LinkPort is
// closed again after each test. Also small byte helpers that do not lean on the code under test.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "ByteLiterals.h"
#include "PtyPeer.h"
#include "serial/PortHandles.h"
#include "support/LanguageIds.h"
#include "support/types.h"

namespace vistrel::test {

inline std::string Hex(const ByteString& bytes) {
  std::string hex;
  char digits[3];
  for (unsigned char b : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", b);
    hex += digits;
  }
  return hex;
}

// CRC-16/CCITT-FALSE, bit by bit: a reference independent of the table-driven one.
inline uint16_t ReferenceCrc16(const ByteString& data) {
  uint16_t crc = 0xFFFF;
  for (unsigned char b : data) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

// Sets an environment variable for the object's lifetime and restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class LinkOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Ok());
    CurrentPortName = Utf8ToWide(peer_.SlavePath());
    CurrentBaudRate = 9600;
    UiLanguageId = kLanguageIdEnglishUnitedStates;
  }
  void TearDown() override {
    CloseLinkPort();
    CurrentPortName.clear();
  }
  void OpenLink() {
    WideText message;
    ASSERT_EQ(OpenLinkPort(CurrentPortName, CurrentBaudRate, message), kPortOpened)
        << WideToUtf8(message);
  }

  PtyPeer peer_;
};

}  // namespace vistrel::test
