// AES in CBC mode on Linux, through OpenSSL's EVP block cipher with padding off (AES_win.cpp
// does the same with the system's cryptography API).
#include "support/AES.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

#include "support/SecretBytes.h"
#include "support/untPublic.h"

namespace vistrel {

namespace {

constexpr size_t kBlockSize = 16;

const EVP_CIPHER* CipherFor(AesKeySize size) {
  switch (size) {
    case kAes128:
      return EVP_aes_128_cbc();
    case kAes192:
      return EVP_aes_192_cbc();
    case kAes256:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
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

struct ContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// CBC over whole blocks, no padding added or removed: data.size() is a multiple of 16.
ByteString RunCbc(const EVP_CIPHER* cipher, const SecretBytes& key, const SecretBytes& iv,
                  const ByteString& data, bool encrypt) {
  std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.view().data());
  const auto* iv_bytes = reinterpret_cast<const unsigned char*>(iv.view().data());
  if (!context ||
      EVP_CipherInit_ex(context.get(), cipher, nullptr, key_bytes, iv_bytes, encrypt ? 1 : 0) !=
          1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
    throw EAESError("AES cipher could not be initialised");
  }
  ByteString out(data.size() + kBlockSize, '\0');
  auto* out_bytes = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int final_written = 0;
  if (EVP_CipherUpdate(context.get(), out_bytes, &written,
                       reinterpret_cast<const unsigned char*>(data.data()),
                       static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out_bytes + written, &final_written) != 1) {
    throw EAESError("AES cipher failed");
  }
  out.resize(static_cast<size_t>(written + final_written));
  return out;
}

}  // namespace

ByteString AesEncryptToHex(const ByteString& plain, std::string_view key, std::string_view iv,
                           AesKeySize size) {
  const EVP_CIPHER* cipher = CipherFor(size);
  if (cipher == nullptr || plain.empty()) return ByteString();
  // A short last block is zero-filled; no padding block is added.
  const size_t blocks = (plain.size() + kBlockSize - 1) / kBlockSize;
  const ByteString filled = FitTo(plain, blocks * kBlockSize);
  const SecretBytes prepared_key =
      FitSecret(key, static_cast<size_t>(EVP_CIPHER_key_length(cipher)));
  return BytesToHex(RunCbc(cipher, prepared_key, FitSecret(iv, kBlockSize), filled, true));
}

ByteString AesDecryptFromHex(const ByteString& hex, std::string_view key, std::string_view iv,
                             AesKeySize size) {
  const ByteString data = HexToBytes(hex);  // raises HexError
  if (data.size() % kBlockSize != 0) throw EAESError("Invalid buffer size for decryption");
  const EVP_CIPHER* cipher = CipherFor(size);
  if (cipher == nullptr || data.empty()) return ByteString();
  const SecretBytes prepared_key =
      FitSecret(key, static_cast<size_t>(EVP_CIPHER_key_length(cipher)));
  return RunCbc(cipher, prepared_key, FitSecret(iv, kBlockSize), data, false);
}

}  // namespace vistrel
