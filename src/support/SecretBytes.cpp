#include "support/SecretBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vistrel {

SecretBytes::SecretBytes(std::string_view bytes) { Append(bytes); }

SecretBytes::~SecretBytes() { Release(); }

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void SecretBytes::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Extend(bytes.size());
}

char* SecretBytes::Room(size_t count) {
  if (capacity_ - size_ < count) Reserve(std::max(size_ + count, 2 * capacity_));
  return data_ + size_;
}

void SecretBytes::Extend(size_t count) { size_ = std::min(size_ + count, capacity_); }

void SecretBytes::Reserve(size_t capacity) {
  size_t allocated = 0;
  char* pages = AllocateSecretPages(capacity, allocated);
  if (size_ > 0) std::memcpy(pages, data_, size_);
  const size_t size = size_;
  Release();
  data_ = pages;
  size_ = size;
  capacity_ = allocated;
}

void SecretBytes::Release() {
  if (data_ != nullptr) FreeSecretPages(data_, capacity_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

bool operator==(const SecretBytes& secret, std::string_view bytes) {
  return secret.view() == bytes;
}

void Wipe(std::string& text) {
  WipeMemory(text.data(), text.size());
  text.clear();
}

void Wipe(std::u16string& text) {
  WipeMemory(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

}  // namespace vistrel
