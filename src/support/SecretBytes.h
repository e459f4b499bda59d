#pragma once
// The program's secrets in memory: the handshake keys, the vector and the service code, each held
// once, in pages of their own that are kept out of core dumps (MADV_DONTDUMP on Linux), locked
// in memory where the system allows it (so they are not written to swap or the page file), and
// zeroed before they are given back. A SecretBytes is never copied: the settings hold one of
// each, and everything else reads it through a view. A short-lived copy that cannot be avoided
// (a conversion's result) is wiped with Wipe before it is dropped.
//
// The pages are a platform seam (SecretBytes_posix.cpp, SecretBytes_win.cpp; on Windows they are
// locked but not kept out of a crash dump, which offers no such mark).

#include <cstddef>
#include <string>
#include <string_view>

namespace vistrel {

class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string_view bytes);
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  std::string_view view() const { return {data_, size_}; }
  // The bytes themselves, for a call that changes them in place (a cipher's running vector).
  char* data() { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Adds the bytes at the end; a secret that outgrows its pages moves into larger ones, the old
  // ones zeroed and given back.
  void Append(std::string_view bytes);
  // Room for at least `count` more bytes at the end, to read into; Extend(n) then counts n of
  // them as the secret's.
  char* Room(size_t count);
  void Extend(size_t count);

 private:
  void Reserve(size_t capacity);
  void Release();

  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

bool operator==(const SecretBytes& secret, std::string_view bytes);

// Zeroes memory with a write the compiler does not leave out as dead.
void WipeMemory(void* data, size_t size);
// Zeroes a string's characters and empties it: a copy of a secret before it is dropped.
void Wipe(std::string& text);
void Wipe(std::u16string& text);

// The platform's half. At least `size` bytes of zeroed pages of their own, kept out of core dumps
// and locked where allowed; `allocated` says how many. Raises std::bad_alloc when none are left.
char* AllocateSecretPages(size_t size, size_t& allocated);
// Zeroes the pages and gives them back.
void FreeSecretPages(char* data, size_t allocated);

}  // namespace vistrel
