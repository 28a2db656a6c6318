// Hashes and the block cipher the game needs: MD5, SHA-1 and AES-256 in CBC mode with PKCS#7
// padding. A thin layer over libcrypto, whose headers stay in crypto.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::crypto {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using Sha1Digest = std::array<std::uint8_t, 20>;
using Md5Digest = std::array<std::uint8_t, 16>;

inline constexpr std::size_t k_aes256_key_size = 32;
inline constexpr std::size_t k_aes_block_size = 16;

// The bytes of a text as they are in memory (UTF-8 for the game's texts).
inline ByteView bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
inline std::string_view text_of(ByteView b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

Sha1Digest sha1(ByteView data);
Md5Digest md5(ByteView data);
inline Sha1Digest sha1(std::string_view data) { return sha1(bytes_of(data)); }
inline Md5Digest md5(std::string_view data) { return md5(bytes_of(data)); }

// Two lowercase hexadecimal digits per byte, no separators.
std::string to_hex(ByteView data);
inline std::string sha1_hex(std::string_view data) { return to_hex(sha1(data)); }
inline std::string md5_hex(std::string_view data) { return to_hex(md5(data)); }

// AES-256-CBC with PKCS#7 padding. The key must be 32 bytes and the initialisation vector 16;
// otherwise, and when the cipher text is not whole blocks or its padding is wrong, the result
// is empty and `error` (when given) says why.
std::optional<Bytes> aes256_cbc_encrypt(ByteView key, ByteView iv, ByteView plain, std::string* error = nullptr);
std::optional<Bytes> aes256_cbc_decrypt(ByteView key, ByteView iv, ByteView cipher, std::string* error = nullptr);

}  // namespace engine::crypto
