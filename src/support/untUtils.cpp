/*
 * Pads text, formats a program version, reads whole files and streams into memory, draws random
 * text and shows message boxes. The two readers report failure as an empty result, so their
 * callers cannot tell an empty source from an unreadable one. Random text comes from a generator
 * kept per thread, which needs no lock. The installed message box presenter is one atomic pointer
 * shared by all threads, and ShowMessageBox writes to standard error while none is installed.
 */
#include "support/untUtils.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

#include "support/FilePaths.h"
#include "support/MemoryAdvice.h"
#include "support/clock.h"

namespace vistrel {

WideText PadRight(const WideText& text, int width, char16_t pad) {
  // The sign is tested before the cast, because a negative width would become a huge size_t. Text
  // already at or over the width comes back whole, not cut; "ab" at width 5 gains three pad
  // characters.
  if (width <= 0 || text.size() >= static_cast<size_t>(width)) return text;
  return text + WideText(static_cast<size_t>(width) - text.size(), pad);
}

ByteString PadRightBytes(const ByteString& bytes, int width, char pad) {
  if (width <= 0 || bytes.size() >= static_cast<size_t>(width)) return bytes;
  return bytes + ByteString(static_cast<size_t>(width) - bytes.size(), pad);
}

// The count is the number of characters added, not a final width: count 3 with '0' turns "7" into
// "0007".
WideText PrependChars(const WideText& text, int count, char16_t ch) {
  if (count <= 0) return text;
  return WideText(static_cast<size_t>(count), ch) + text;
}

WideText FileVersionText(const std::string& path) {
  FileVersionInfo info;
  if (!ReadFileVersion(path, info)) return WideText();
  // Release and build are left out, so the record 2, 13, 4, 0 gives "2.13".
  return Utf8ToWide(std::to_string(info.major) + "." + std::to_string(info.minor));
}

Variant ValueOrDefault(const Variant& value, const Variant& default_value) {
  if (std::holds_alternative<std::monostate>(value)) return default_value;
  if (const auto* bytes = std::get_if<ByteString>(&value)) {
    // An empty byte string is blank too, since all_of holds for an empty range. The unsigned cast
    // keeps bytes from 0x80 up from counting as negative, and so as blank, where char is signed.
    const bool blank = std::all_of(bytes->begin(), bytes->end(),
                                   [](char c) { return static_cast<unsigned char>(c) <= 32; });
    if (blank) return default_value;
  }
  return value;  // a wide text comes back unchanged, even when empty
}

ByteString ReadFileBytes(const std::string& path) {
  try {
    // Only a regular file is read: a directory gives nothing, and a FIFO or device could block.
    std::error_code ec;
    const std::filesystem::path file_path = PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(file_path, ec)) return ByteString();
    std::ifstream file(file_path, std::ios::binary);
    if (!file) return ByteString();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) return ByteString();
    file.seekg(0, std::ios::beg);
    ByteString bytes;
    bytes.reserve(static_cast<size_t>(size));
    // The advice comes between reserve and resize, because resize fills the buffer with zeros and
    // so touches its memory.
    AdviseLargeBuffer(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<size_t>(size));
    // One read of the whole file; the stream hands a large read straight to the system.
    file.read(bytes.data(), size);
    // The file may shrink after it was measured: if 100 bytes were expected and 80 arrived, the
    // result is cut to 80.
    bytes.resize(static_cast<size_t>(file.gcount()));
    if (file.bad()) return ByteString();
    return bytes;
  } catch (const std::exception&) {
    return ByteString();  // out of memory for a huge file reads as unreadable
  }
}

ByteString StreamToBytes(std::istream* stream) {
  if (stream == nullptr) return ByteString();
  try {
    if (stream->bad()) return ByteString();
    // An earlier read to the end leaves flags that would make the seek fail, so they are cleared.
    // The bad state is tested first because clear would erase it.
    stream->clear();
    stream->seekg(0, std::ios::end);
    const std::streamoff size = stream->tellg();
    stream->seekg(0, std::ios::beg);
    if (size < 0 || !*stream) return ByteString();
    ByteString bytes(static_cast<size_t>(size), '\0');
    stream->read(bytes.data(), size);
    // Unlike ReadFileBytes, a short read here discards everything.
    if (stream->gcount() != size) return ByteString();
    return bytes;
  } catch (const std::exception&) {
    return ByteString();
  }
}

namespace {

constexpr char kUpperLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kLowerLetters[] = "abcdefghijklmnopqrstuvwxyz";
constexpr char kDigits[] = "0123456789";

// One generator per thread, seeded from the clock and the thread.
std::mt19937& RandomEngine() {
  thread_local std::mt19937 engine = [] {
    const auto now = static_cast<uint64_t>(CurrentClock().Now().count());
    const auto thread =
        static_cast<uint64_t>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    // The seed sequence keeps 32 bits of each value, so both 64-bit numbers go in as halves.
    std::seed_seq seed{static_cast<uint32_t>(now), static_cast<uint32_t>(now >> 32),
                       static_cast<uint32_t>(thread), static_cast<uint32_t>(thread >> 32)};
    return std::mt19937(seed);
  }();
  return engine;
}

std::atomic<MessageBoxPresenter*> g_presenter{nullptr};

}  // namespace

ByteString RandomText(int length, bool upper, bool lower, bool digits) {
  std::string alphabet;
  if (upper) alphabet += kUpperLetters;
  if (lower) alphabet += kLowerLetters;
  if (digits) alphabet += kDigits;
  // This test must come before the distribution is made: size() - 1 on an empty alphabet would
  // wrap round to a huge bound.
  if (alphabet.empty() || length < 1) return ByteString();
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  auto& engine = RandomEngine();
  ByteString text(static_cast<size_t>(length), '\0');
  for (char& c : text) c = alphabet[pick(engine)];
  return text;
}

// Only the pointer is kept, so the presenter must outlive its use here or be replaced before it is
// destroyed.
void SetMessageBoxPresenter(MessageBoxPresenter* presenter) { g_presenter.store(presenter); }

int ShowMessageBox(const WideText& text, unsigned flags) {
  // The pointer is loaded once, so the test and the call see the same presenter even if another
  // thread swaps it.
  if (MessageBoxPresenter* presenter = g_presenter.load()) {
    return presenter->Show(text, kApplicationTitle, flags);
  }
  std::cerr << WideToUtf8(kApplicationTitle) << ": " << WideToUtf8(text) << std::endl;
  // The flags play no part here: a kBoxYesNo question is also answered with kAnswerOk, which is
  // neither yes nor no.
  return kAnswerOk;
}

}  // namespace vistrel
