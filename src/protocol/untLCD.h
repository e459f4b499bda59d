#pragma once
// The framed side of the display protocol, beside the handshake and the block transfer: setting
// commands (written once over LinkPort, no answer), and the transfer commands of the download jobs
// (model query, link speed switch, download service set-up, firmware loader wake-up, start).
// Everything runs on the caller's thread and reads LinkPort itself with CommRead.

#include <cstdint>

#include "protocol/AnswerPace.h"
#include "support/types.h"

namespace vistrel {

// Setting commands: open LinkPort when closed, write, close LinkPort (also when open on entry).
// Their bytes are the rows of the settings table (FramedSettings.h), which sends a setting's
// commands together (SendFramedSetting).
bool SetCommandMode(int index, WideText& message);
bool SetDisplayBaudRate(int code, WideText& message);
bool SetWelcomeLine1(const ByteString& text, WideText& message);
bool SetWelcomeLine2(const ByteString& text, WideText& message);
bool SetWelcomeScroll(uint8_t value, WideText& message);
bool FormatFlash(WideText& message);

// The welcome message: line 1 of the display's 20 columns, and line 2 of 60 characters that the
// display may scroll through; the window's fields and the command-line tool pad them to these.
inline constexpr int kLine1Width = 20;
inline constexpr int kLine2Width = 60;
inline constexpr int kWelcomeStepPauseMs = 500;  // between the welcome message's commands

// Transfer commands on a LinkPort that the job keeps open. Those the display answers take the
// pace of the wait for the answer (AnswerPace.h); the fixed pauses unless a caller asks.
bool QueryDeviceModel(WideText& message);
// As QueryDeviceModel, and the model name the display answered (empty when none).
bool QueryDeviceModel(WideText& message, ByteString& model,
                      AnswerPace pace = AnswerPace::kFixedPauses);
bool FindDevice(bool keep_open, WideText& message);
// As FindDevice, and the model name the last attempt got (empty when it got none).
bool FindDevice(bool keep_open, WideText& message, ByteString& model,
                AnswerPace pace = AnswerPace::kFixedPauses);
bool SwitchLinkBaudRate(int baud, WideText& message);
// On arrival, input waiting before the command is dropped first (the echo must be the display's
// answer to this command alone).
bool SetupDownloadService(const ByteString& address_hex, const ByteString& length_hex,
                          WideText& message, AnswerPace pace = AnswerPace::kFixedPauses);
bool WakeFirmwareLoader(WideText& message);

// The start of a download: 02 07 27 27 27.
extern const ByteString CmdStartDownload;
// The model query: 02 07 16 01; the display answers with its model name and 00.
extern const ByteString ModelQueryCommand;

// FindDevice's attempts, and its pause after each.
inline constexpr int kFindDeviceAttempts = 51;
inline constexpr int kFindDevicePauseMs = 100;

// The message of the transfer commands and the block frame when LinkPort is closed.
inline constexpr char16_t kPortNotOpened[] = u"Serial Port Not Opened!";

}  // namespace vistrel
