/*
 * Computes digests and runs AES-256-CBC through libcrypto's EVP calls. Both cipher directions
 * share run_cipher, which checks the sizes, sets up a context, feeds it the whole input at once
 * and then settles the padding. A refused size or failed step returns an empty optional with a
 * reason, so partial output never reaches the caller.
 */
#include "engine/crypto/crypto.h"

#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace engine::crypto {

namespace {

// N must equal md's output size: EVP_Digest writes the full digest into out before len can be
// compared.
template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, ByteView data) {
  std::array<std::uint8_t, N> out{};
  unsigned int len = 0;
  // EVP_Digest only fails on allocation failure; a zero digest is then the least surprising answer.
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr) != 1 || len != N) out.fill(0);
  return out;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<Bytes> fail(std::string* error, const char* why) {
  if (error != nullptr) *error = why;
  return std::nullopt;
}

std::optional<Bytes> run_cipher(bool encrypt, ByteView key, ByteView iv, ByteView in, std::string* error) {
  if (key.size() != k_aes256_key_size) return fail(error, "the key is not 32 bytes");
  if (iv.size() != k_aes_block_size) return fail(error, "the initialisation vector is not 16 bytes");
  // EVP_CipherUpdate takes its length as an int. The two spare blocks keep n + tail within int as
  // well.
  if (in.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - 2 * k_aes_block_size))
    return fail(error, "the data is too large");
  // PKCS#7 adds at least one byte, so cipher text has at least one block. Empty plain text is
  // accepted and encrypts to 16 bytes.
  if (!encrypt && (in.empty() || in.size() % k_aes_block_size != 0))
    return fail(error, "the data is not a whole number of 16-byte blocks");

  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return fail(error, "out of memory");
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
    return fail(error, "the cipher could not be set up");
  // Padding can add up to a whole block: 16 bytes of plain text become 32.
  Bytes out(in.size() + k_aes_block_size);
  int n = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1)
    return fail(error, "the cipher failed");
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1)
    return fail(error, encrypt ? "the cipher failed" : "the padding is invalid");
  // Drops the unused end of the buffer: 20 bytes encrypt with n = 16 and tail = 16, so 32 of the
  // 36 remain.
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

}  // namespace

Sha1Digest sha1(ByteView data) { return digest<20>(EVP_sha1(), data); }
Md5Digest md5(ByteView data) { return digest<16>(EVP_md5(), data); }

std::string to_hex(ByteView data) {
  static constexpr char k_digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t b : data) {
    out += k_digits[b >> 4];
    out += k_digits[b & 0x0f];
  }
  return out;
}

std::optional<Bytes> aes256_cbc_encrypt(ByteView key, ByteView iv, ByteView plain, std::string* error) {
  return run_cipher(true, key, iv, plain, error);
}

std::optional<Bytes> aes256_cbc_decrypt(ByteView key, ByteView iv, ByteView cipher, std::string* error) {
  return run_cipher(false, key, iv, cipher, error);
}

}  // namespace engine::crypto
