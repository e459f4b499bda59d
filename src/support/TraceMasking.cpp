#include "support/TraceMasking.h"

#include <algorithm>

// The display code pages the service code may be sent in: the code page table is data the
// support library may read (a header of constants, no code of the catalogue).
#include "catalogue/untDefine.h"
#include "support/VistrelConfig.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr char kMaskedText = '*';

bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A short secret counts where it stands alone: no letter or digit right before or after it. An
// edge of the bytes seen counts as alone (what lies beyond it is not known, and masking too much
// is the safe side).
bool StandsAlone(std::string_view bytes, size_t at, size_t end) {
  return (at == 0 || !IsWordByte(bytes[at - 1])) &&
         (end >= bytes.size() || !IsWordByte(bytes[end]));
}

bool Holds(const std::vector<std::string_view>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

size_t HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<size_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<size_t>(c - 'A' + 10);
  return static_cast<size_t>(c - 'a' + 10);
}

}  // namespace

std::string_view TraceSecrets::Own(std::string_view secret) {
  owned_.emplace_back(secret);
  return owned_.back().view();
}

void TraceSecrets::AddText(std::string_view secret) {
  if (secret.empty()) return;
  if (!Holds(text_, secret)) text_.push_back(secret);
  AddBytes(secret);
}

void TraceSecrets::AddBytes(std::string_view secret) {
  if (secret.empty() || Holds(bytes_, secret)) return;
  bytes_.push_back(secret);
  longest_ = std::max(longest_, secret.size());
}

TraceSecrets::TraceSecrets(const std::vector<ByteString>& utf8,
                           const std::vector<ByteString>& others) {
  for (const ByteString& secret : utf8) {
    if (!secret.empty() && !Holds(text_, secret)) AddText(Own(secret));
  }
  for (const ByteString& secret : others) {
    if (!secret.empty() && !Holds(bytes_, secret)) AddBytes(Own(secret));
  }
}

TraceSecrets TraceSecrets::OfSettings(const VistrelConfig& config) {
  TraceSecrets secrets;
  for (const SecretBytes* secret :
       {&config.key_a, &config.key_b, &config.iv, &config.service_code}) {
    secrets.AddText(secret->view());
  }
  // The conversions' results are copies of the code: each is wiped once compared or kept.
  std::string code_utf8(config.service_code.view());
  WideText code = Utf8ToWide(code_utf8);
  Wipe(code_utf8);
  for (const TCodePages& row : CodePages) {
    if (!CodePageIsConvertible(row.CodePageName)) continue;
    ByteString form = WideToCodePage(code, row.CodePageName);
    if (!form.empty() && !Holds(secrets.bytes_, form)) secrets.AddBytes(secrets.Own(form));
    Wipe(form);
  }
  Wipe(code);
  return secrets;
}

void MarkSecrets(std::string_view bytes, const std::vector<std::string_view>& secrets,
                 std::vector<bool>& marks) {
  for (const std::string_view secret : secrets) {
    const bool short_secret = secret.size() < kShortestReliablyMaskedSecret;
    for (size_t at = bytes.find(secret); at != std::string_view::npos;
         at = bytes.find(secret, at + 1)) {
      if (short_secret && !StandsAlone(bytes, at, at + secret.size())) continue;
      std::fill(marks.begin() + static_cast<ptrdiff_t>(at),
                marks.begin() + static_cast<ptrdiff_t>(at + secret.size()), true);
    }
  }
}

std::string MaskText(const std::string& utf8, const TraceSecrets& secrets) {
  std::vector<bool> marks(utf8.size(), false);
  MarkSecrets(utf8, secrets.text(), marks);
  std::string masked = utf8;
  for (size_t i = 0; i < masked.size(); ++i) {
    if (marks[i]) masked[i] = kMaskedText;
  }
  return masked;
}

TraceContent ContentOf(std::string_view bytes) {
  constexpr size_t kHeader = 16;  // "ACT=d,L=hhh," and the four-byte field
  constexpr size_t kCrc = 2;
  const TraceContent all{0, bytes.size()};
  if (bytes.size() < kHeader + kCrc || !bytes.starts_with("ACT=") || bytes[4] < '0' ||
      bytes[4] > '9' || bytes.substr(5, 3) != ",L=" || bytes[11] != ',') {
    return all;
  }
  size_t length = 0;
  for (size_t i = 8; i < 11; ++i) {
    if (!IsHexDigit(bytes[i])) return all;
    length = length * 16 + HexValue(bytes[i]);
  }
  if (length == 0 || bytes.size() != kHeader + length + kCrc) return all;
  return {kHeader, length};
}

void MaskingStream::Feed(const TraceSecrets& secrets, std::string_view content, uint64_t line,
                         size_t first_position, std::vector<bool>& marks,
                         std::vector<Place>& earlier) {
  const size_t before = tail_.size();
  std::string window;
  window.reserve(before + content.size());
  for (const Seen& seen : tail_) window += seen.byte;
  window += content;

  std::vector<bool> window_marks(window.size(), false);
  for (const std::string_view secret : secrets.bytes()) {
    const bool short_secret = secret.size() < kShortestReliablyMaskedSecret;
    for (size_t at = window.find(secret); at != std::string::npos;
         at = window.find(secret, at + 1)) {
      const size_t end = at + secret.size();
      if (end <= before) continue;  // wholly in bytes masked already
      if (short_secret && !StandsAlone(window, at, end)) continue;
      std::fill(window_marks.begin() + static_cast<ptrdiff_t>(at),
                window_marks.begin() + static_cast<ptrdiff_t>(end), true);
    }
  }
  for (size_t i = 0; i < window.size(); ++i) {
    if (!window_marks[i]) continue;
    if (i < before) {
      earlier.push_back(tail_[i].place);
    } else {
      marks[i - before] = true;
    }
  }

  // The last bytes: enough for any secret to complete in the next content, and one more, the
  // byte before a short secret that decides whether it stands alone.
  const size_t keep = std::max<size_t>(secrets.longest(), 1);
  const size_t from = content.size() > keep ? content.size() - keep : 0;
  for (size_t i = from; i < content.size(); ++i) {
    tail_.push_back({content[i], {line, first_position + i}});
  }
  while (tail_.size() > keep) tail_.pop_front();
}

std::vector<uint64_t> MaskingStream::UnsettledLines(const TraceSecrets& secrets) const {
  std::string tail;
  for (const Seen& seen : tail_) tail += seen.byte;
  size_t unsettled = 0;
  for (const std::string_view secret : secrets.bytes()) {
    for (size_t k = std::min(secret.size() - 1, tail.size()); k > unsettled; --k) {
      if (std::string_view(tail).substr(tail.size() - k) == std::string_view(secret).substr(0, k)) {
        unsettled = k;
        break;
      }
    }
  }
  std::vector<uint64_t> lines;
  for (size_t i = tail_.size() - unsettled; i < tail_.size(); ++i) {
    if (lines.empty() || lines.back() != tail_[i].place.line) lines.push_back(tail_[i].place.line);
  }
  return lines;
}

}  // namespace vistrel
