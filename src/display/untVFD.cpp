/*
 * Maps each call to one row of the one-shot table, packs its arguments with OneShotValues and
 * hands both to SendOneShot, whose result and message go back unchanged. Nothing is kept between
 * calls, and no argument is range-checked here.
 */
#include "display/untVFD.h"

#include "display/OneShotCommands.h"

namespace vistrel {
namespace {

// The form a mode chooses: mode 1, or the Esc/POS form for any other.
OneShot FormOfMode(uint8_t mode, OneShot mode1, OneShot esc_pos) {
  return mode == 1 ? mode1 : esc_pos;
}

}  // namespace

bool RestartDisplay(WideText& message) {
  return SendOneShot(OneShot::kRestartDisplay, {}, message);
}

bool ClearDisplay(uint8_t option, WideText& message) {
  // Only option 1 picks kClearLine; 0, 2 and the rest fall to kClearDisplay.
  return SendOneShot(option == 1 ? OneShot::kClearLine : OneShot::kClearDisplay, {}, message);
}

bool DisplayText(const ByteString& text, WideText& message) {
  return SendOneShot(OneShot::kDisplayText, OneShotValues::Of(text), message);
}

bool DisplayTextAt(uint8_t row, uint8_t column, const ByteString& text, WideText& message) {
  return SendOneShot(OneShot::kDisplayTextAt, OneShotValues::At(row, column, text), message);
}

bool SetBrightness(uint8_t level, WideText& message) {
  return SendOneShot(OneShot::kSetBrightness, OneShotValues::Of(level), message);
}

bool SetCodePage(uint8_t number, uint8_t mode, WideText& message) {
  // The mode only chooses the row; the number is packed the same way for both. Mode 0 or 2
  // therefore sends kSetCodePageEscPos.
  return SendOneShot(FormOfMode(mode, OneShot::kSetCodePage, OneShot::kSetCodePageEscPos),
                     OneShotValues::Of(number), message);
}

bool SetInterChar(uint8_t number, uint8_t mode, WideText& message) {
  return SendOneShot(FormOfMode(mode, OneShot::kSetInterChar, OneShot::kSetInterCharEscPos),
                     OneShotValues::Of(number), message);
}

bool SendRawBytes(const ByteString& data, WideText& message) {
  return SendOneShot(OneShot::kSendRawBytes, OneShotValues::Of(data), message);
}

}  // namespace vistrel
