/*
 * Pins down the AES-CBC calls that turn bytes into hex digits and back, first against the
 * published NIST vectors for three key sizes, then for the rules around them. Encryption fills a
 * short last block with zero bytes and decryption leaves that fill in place, so a caller that
 * needs the exact length pads first, as some tests do with Pkcs7Pad. Short keys and vectors are
 * zero-filled too, and longer keys are cut. An unknown key size gives an empty string, while
 * malformed ciphertext throws.
 */
#include "support/AES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "support/untPublic.h"

namespace vistrel {
namespace {

using namespace std::string_literals;

// NIST SP 800-38A, appendix F.2: CBC with the same four plaintext blocks and vector.
const ByteString kNistPlain = HexToBytes(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const ByteString kNistIv = HexToBytes("000102030405060708090a0b0c0d0e0f");

struct NistCase {
  const char* name;
  AesKeySize size;
  const char* key;
  const char* cipher;
};

void PrintTo(const NistCase& c, std::ostream* os) { *os << c.name; }

class AesNistTest : public ::testing::TestWithParam<NistCase> {};

TEST_P(AesNistTest, EncryptGivesTheVector) {
  const auto& c = GetParam();
  // The encryptor writes upper-case digits and the vectors are lower-case, so the expected text
  // goes through bytes and back to get the same case.
  EXPECT_EQ(AesEncryptToHex(kNistPlain, HexToBytes(c.key), kNistIv, c.size),
            BytesToHex(HexToBytes(c.cipher)));
}

TEST_P(AesNistTest, DecryptGivesThePlaintext) {
  const auto& c = GetParam();
  EXPECT_EQ(AesDecryptFromHex(c.cipher, HexToBytes(c.key), kNistIv, c.size), kNistPlain);
}

INSTANTIATE_TEST_SUITE_P(
    Sp800_38A, AesNistTest,
    ::testing::Values(NistCase{"CbcAes128_F21_F22", kAes128, "2b7e151628aed2a6abf7158809cf4f3c",
                               "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                               "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
                      NistCase{"CbcAes192_F23_F24", kAes192,
                               "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
                               "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
                               "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
                      NistCase{"CbcAes256_F25_F26", kAes256,
                               "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
                               "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                               "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both are exactly 16 bytes, so AES-128 takes the key whole, while the larger sizes in the round
// trip get it filled up with zeros to 24 or 32 bytes.
const ByteString kKey = "VistrelTestKey16";
const ByteString kIv = "InitialVector-16";

TEST(AesTest, LastBlockIsZeroFilled) {
  const ByteString sixteen(16, 'a');
  // A whole block gets no extra one: 16 bytes stay 16, which is 32 hex digits, while 17 bytes grow
  // to 32, which is 64 digits.
  EXPECT_EQ(AesEncryptToHex(sixteen, kKey, kIv, kAes128).size(), 32u);
  const ByteString seventeen = sixteen + "b";
  const ByteString hex = AesEncryptToHex(seventeen, kKey, kIv, kAes128);
  ASSERT_EQ(hex.size(), 64u);
  // The same as enciphering the second block filled with fifteen zero bytes ourselves.
  EXPECT_EQ(hex, AesEncryptToHex(seventeen + ByteString(15, '\0'), kKey, kIv, kAes128));
  // The ciphertext carries no length, so the fifteen filler bytes come back with the seventeen
  // real ones.
  EXPECT_EQ(AesDecryptFromHex(hex, kKey, kIv, kAes128), seventeen + ByteString(15, '\0'));
}

TEST(AesTest, RoundTripKeepsEveryByte) {
  ByteString data;
  // 37 is odd, so the 32 values differ modulo 256, and some have the high bit set (i = 4 gives
  // 153). Two full blocks need no fill, which lets the result equal the input exactly.
  for (int i = 0; i < 32; ++i) data.push_back(static_cast<char>(i * 37 + 5));
  for (AesKeySize size : {kAes128, kAes192, kAes256}) {
    const ByteString hex = AesEncryptToHex(data, kKey, kIv, size);
    EXPECT_EQ(AesDecryptFromHex(hex, kKey, kIv, size), data) << size;
  }
}

TEST(AesTest, KeyIsZeroFilledOrCut) {
  const ByteString plain = Pkcs7Pad("ABCDEFGHIJKLMNOP");
  const ByteString ten = "0123456789";
  EXPECT_EQ(AesEncryptToHex(plain, ten, kIv, kAes128),
            AesEncryptToHex(plain, ten + ByteString(6, '\0'), kIv, kAes128));
  const ByteString twenty = "0123456789abcdefWXYZ";
  EXPECT_EQ(AesEncryptToHex(plain, twenty, kIv, kAes128),
            AesEncryptToHex(plain, twenty.substr(0, 16), kIv, kAes128));
  // With 32 bytes of key the letters WXYZ count: twenty bytes plus twelve zeros is another key
  // than sixteen plus sixteen zeros.
  EXPECT_NE(AesEncryptToHex(plain, twenty, kIv, kAes256),
            AesEncryptToHex(plain, twenty.substr(0, 16), kIv, kAes256));
  EXPECT_EQ(AesEncryptToHex(plain, "", kIv, kAes192),
            AesEncryptToHex(plain, ByteString(24, '\0'), kIv, kAes192));
  // The NIST 128-bit key given with extra bytes behaves as the key itself.
  EXPECT_EQ(AesEncryptToHex(kNistPlain, HexToBytes("2b7e151628aed2a6abf7158809cf4f3cffff"), kNistIv,
                            kAes128)
                .substr(0, 32),
            "7649ABAC8119B246CEE98E9B12E9197D");
}

TEST(AesTest, CiphertextIsUpperCaseAndLowerCaseIsAccepted) {
  const ByteString hex = AesEncryptToHex(Pkcs7Pad("challenge"), kKey, kIv, kAes128);
  EXPECT_TRUE(std::none_of(hex.begin(), hex.end(), [](char c) { return std::islower(c); }));
  ByteString lower = hex;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(c)); });
  // Decryption does not strip the padding: nine letters come back followed by seven bytes of value
  // 7.
  EXPECT_EQ(AesDecryptFromHex(lower, kKey, kIv, kAes128), Pkcs7Pad("challenge"));
}

TEST(AesTest, EmptyAndUnknownKeySize) {
  EXPECT_EQ(AesEncryptToHex("", kKey, kIv, kAes128), "");
  EXPECT_EQ(AesDecryptFromHex("", kKey, kIv, kAes128), "");
  for (AesKeySize size : {-1, 3, 100}) {
    EXPECT_EQ(AesEncryptToHex("data", kKey, kIv, size), "") << size;
    // 32 digits are one well-formed block, so the empty result can only come from the key size.
    EXPECT_EQ(AesDecryptFromHex(ByteString(32, '0'), kKey, kIv, size), "") << size;
  }
}

TEST(AesTest, MalformedCiphertextRaises) {
  try {
    // The length is that of a whole block, so only the letter G is at fault, and it raises
    // HexError rather than the EAESError for a wrong length.
    AesDecryptFromHex(ByteString(31, '0') + "G", kKey, kIv, kAes128);
    ADD_FAILURE() << "no error for a non-hex character";
  } catch (const HexError& e) {
    EXPECT_STREQ(e.what(), "Error: not a Hex String");
  }
  // 15 bytes, 17 bytes, and 31 digits (the last alone makes 16 bytes: accepted).
  for (size_t digits : {30u, 34u}) {
    try {
      AesDecryptFromHex(ByteString(digits, 'A'), kKey, kIv, kAes128);
      ADD_FAILURE() << digits;
    } catch (const EAESError& e) {
      EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
    }
  }
  EXPECT_EQ(AesDecryptFromHex(ByteString(31, 'A'), kKey, kIv, kAes128).size(), 16u);
}

TEST(AesTest, ShortVectorIsZeroFilled) {
  // The vector is always read as 16 bytes; a shorter one is never read past its end.
  const ByteString plain(16, 'x');
  EXPECT_EQ(AesEncryptToHex(plain, kKey, "abc", kAes128),
            AesEncryptToHex(plain, kKey, "abc" + ByteString(13, '\0'), kAes128));
}

}  // namespace
}  // namespace vistrel
