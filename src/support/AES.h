#pragma once
// AES in CBC mode over byte strings, with the ciphertext carried as upper-case hexadecimal text.
// The key is cut or zero-filled to the selected size; a short last block is zero-filled; nothing
// is padded or unpadded here (the handshake pads with Pkcs7Pad itself). The fitted key and vector
// are held in secret memory (SecretBytes.h) for the call; the cipher library keeps its own key
// schedule for the length of the call and clears it when its context is freed.

#include <stdexcept>
#include <string_view>

#include "support/types.h"

namespace vistrel {

// 0: AES-128, 1: AES-192, 2: AES-256. Any other value gives an empty result, no error.
using AesKeySize = int;
constexpr AesKeySize kAes128 = 0;
constexpr AesKeySize kAes192 = 1;
constexpr AesKeySize kAes256 = 2;

class EAESError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

ByteString AesEncryptToHex(const ByteString& plain, std::string_view key, std::string_view iv,
                           AesKeySize size);
// Raises HexError for a non-hex character, EAESError("Invalid buffer size for decryption") when
// the byte count is not a multiple of 16.
ByteString AesDecryptFromHex(const ByteString& hex, std::string_view key, std::string_view iv,
                             AesKeySize size);

}  // namespace vistrel
