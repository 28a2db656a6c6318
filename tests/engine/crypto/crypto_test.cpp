/*
 * Checks the digests and AES-256-CBC encryption against known results, then decryption against
 * input it has to refuse. Hex text is turned into bytes for the fixed vectors; the other cases
 * encrypt something first and decrypt it again, whole or altered.
 */
#include "engine/crypto/crypto.h"

#include <gtest/gtest.h>

namespace {

using engine::crypto::Bytes;

// Takes two digits at a time, so "0a1" gives the single byte 0a and the odd last digit is dropped.
// std::stoi throws if a pair does not start with a hex digit.
Bytes from_hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(Crypto, DigestsMatchPublishedVectors) {
  EXPECT_EQ(engine::crypto::sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(engine::crypto::sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(engine::crypto::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(engine::crypto::md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
}

// AES-256-CBC, first block of the NIST SP 800-38A example; PKCS#7 adds one whole block of 0x10.
TEST(Crypto, Aes256CbcMatchesThePublishedVectorAndPadsToWholeBlocks) {
  Bytes key = from_hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  Bytes iv = from_hex("000102030405060708090a0b0c0d0e0f");
  Bytes plain = from_hex("6bc1bee22e409f96e93d7e117393172a");
  auto cipher = engine::crypto::aes256_cbc_encrypt(key, iv, plain);
  ASSERT_TRUE(cipher);
  ASSERT_EQ(cipher->size(), 32u);
  // Only the first block is compared with the vector; the second holds nothing but padding and is
  // covered by the round trip below.
  EXPECT_EQ(engine::crypto::to_hex(engine::crypto::ByteView(*cipher).first(16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
  auto back = engine::crypto::aes256_cbc_decrypt(key, iv, *cipher);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, plain);

  for (std::size_t n : {0u, 1u, 15u, 17u, 100u}) {
    Bytes text(n, 0x41);
    auto c = engine::crypto::aes256_cbc_encrypt(key, iv, text);
    ASSERT_TRUE(c);
    // Padding always adds at least one byte: 0 and 15 bytes give 16, 17 give 32 and 100 give 112.
    EXPECT_EQ(c->size(), (n / 16 + 1) * 16) << n;
    EXPECT_EQ(engine::crypto::aes256_cbc_decrypt(key, iv, *c), text) << n;
  }
}

TEST(Crypto, DecryptRefusesDamagedInputWithAReason) {
  Bytes key(32, 7), iv(16, 9);
  Bytes good = *engine::crypto::aes256_cbc_encrypt(key, iv, engine::crypto::bytes_of("{\"Rank\":3}"));
  Bytes wrong_key(32, 8);
  // The ten bytes of text encrypt to one block of 16, so this leaves 15.
  Bytes truncated(good.begin(), good.end() - 1);
  struct Case {
    const char* name;
    Bytes key, iv, data;
  };
  // The wrong key has the right length and whole blocks, so it passes the size checks and can be
  // noticed only after decrypting, by the padding. Keys and text are fixed, so the outcome is the
  // same on each run.
  const Case cases[] = {
      {"not whole blocks", key, iv, truncated},
      {"empty", key, iv, {}},
      {"wrong key", wrong_key, iv, good},
      {"short key", Bytes(16, 7), iv, good},
      {"short iv", key, Bytes(8, 9), good},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(engine::crypto::aes256_cbc_decrypt(c.key, c.iv, c.data, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
