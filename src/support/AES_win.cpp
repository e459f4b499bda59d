// AES in CBC mode on Windows, through the system's cryptography API (CNG, BCrypt*): the key is
// fitted to the selected size, a short last block zero-filled, and no padding added or removed.
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <cstring>
#include <string>

#include "support/AES.h"
#include "support/SecretBytes.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr size_t kBlockSize = 16;

size_t KeyLengthFor(AesKeySize size) {
  switch (size) {
    case kAes128:
      return 16;
    case kAes192:
      return 24;
    case kAes256:
      return 32;
    default:
      return 0;
  }
}

// A buffer of exactly `size` zero bytes with the first bytes of value copied in: a shorter value
// is zero-filled, a longer one cut.
ByteString FitTo(const ByteString& value, size_t size) {
  ByteString fitted = value.substr(0, size);
  fitted.resize(size, '\0');
  return fitted;
}

// The same for a key or the vector, in secret memory.
SecretBytes FitSecret(std::string_view value, size_t size) {
  SecretBytes fitted(value.substr(0, size));
  const size_t missing = size - fitted.size();
  std::memset(fitted.Room(missing), 0, missing);
  fitted.Extend(missing);
  return fitted;
}

void Check(NTSTATUS status, const char* step) {
  if (!BCRYPT_SUCCESS(status)) {
    throw EAESError(std::string("AES cipher failed: ") + step + " (status " +
                    std::to_string(static_cast<unsigned long>(status)) + ")");
  }
}

class Algorithm {
 public:
  Algorithm() {
    Check(BCryptOpenAlgorithmProvider(&handle_, BCRYPT_AES_ALGORITHM, nullptr, 0), "provider");
    try {
      Check(BCryptSetProperty(handle_, BCRYPT_CHAINING_MODE,
                              reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                              sizeof(BCRYPT_CHAIN_MODE_CBC), 0),
            "chaining mode");
    } catch (...) {
      BCryptCloseAlgorithmProvider(handle_, 0);
      throw;
    }
  }
  ~Algorithm() { BCryptCloseAlgorithmProvider(handle_, 0); }
  Algorithm(const Algorithm&) = delete;
  Algorithm& operator=(const Algorithm&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class Key {
 public:
  // The key object is the system's, made and destroyed by BCrypt.
  Key(const Algorithm& algorithm, const SecretBytes& secret) {
    Check(BCryptGenerateSymmetricKey(
              algorithm.get(), &handle_, nullptr, 0,
              reinterpret_cast<PUCHAR>(const_cast<char*>(secret.view().data())),
              static_cast<ULONG>(secret.size()), 0),
          "key");
  }
  ~Key() { BCryptDestroyKey(handle_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  BCRYPT_KEY_HANDLE get() const { return handle_; }

 private:
  BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// CBC over whole blocks, no padding: data.size() is a multiple of 16.
ByteString RunCbc(const SecretBytes& key, std::string_view iv, const ByteString& data,
                  bool encrypt) {
  const Algorithm algorithm;
  const Key prepared(algorithm, key);
  SecretBytes chain = FitSecret(iv, kBlockSize);  // the call advances the vector it is given
  ByteString out(data.size(), '\0');
  auto* in_bytes = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
  auto* iv_bytes = reinterpret_cast<PUCHAR>(chain.data());
  auto* out_bytes = reinterpret_cast<PUCHAR>(out.data());
  ULONG written = 0;
  const ULONG size = static_cast<ULONG>(data.size());
  const ULONG iv_size = static_cast<ULONG>(chain.size());
  const NTSTATUS status = encrypt ? BCryptEncrypt(prepared.get(), in_bytes, size, nullptr, iv_bytes,
                                                  iv_size, out_bytes, size, &written, 0)
                                  : BCryptDecrypt(prepared.get(), in_bytes, size, nullptr, iv_bytes,
                                                  iv_size, out_bytes, size, &written, 0);
  Check(status, encrypt ? "encrypt" : "decrypt");
  out.resize(written);
  return out;
}

}  // namespace

ByteString AesEncryptToHex(const ByteString& plain, std::string_view key, std::string_view iv,
                           AesKeySize size) {
  const size_t key_length = KeyLengthFor(size);
  if (key_length == 0 || plain.empty()) return ByteString();
  // A short last block is zero-filled; no padding block is added.
  const size_t blocks = (plain.size() + kBlockSize - 1) / kBlockSize;
  return BytesToHex(
      RunCbc(FitSecret(key, key_length), iv, FitTo(plain, blocks * kBlockSize), true));
}

ByteString AesDecryptFromHex(const ByteString& hex, std::string_view key, std::string_view iv,
                             AesKeySize size) {
  const ByteString data = HexToBytes(hex);  // raises HexError
  if (data.size() % kBlockSize != 0) throw EAESError("Invalid buffer size for decryption");
  const size_t key_length = KeyLengthFor(size);
  if (key_length == 0 || data.empty()) return ByteString();
  return RunCbc(FitSecret(key, key_length), iv, data, false);
}

}  // namespace vistrel
