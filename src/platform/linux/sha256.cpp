/*
 * Hashes bytes with OpenSSL's SHA-256 and gives the digest as hex text, either in one call or
 * piece by piece through a context that the constructor prepares, update feeds and finish_hex
 * closes.
 */
#include "platform/sha256.h"

#include <openssl/evp.h>

#include <span>

#include "base/failure.h"
#include "base/hex.h"

namespace velkor::platform {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw base::Failure("Falha ao calcular SHA-256.");
  }
  return base::hex_encode(std::span<const unsigned char>(digest, length));
}

struct Sha256::State {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  // A failed allocation leaves ctx null, so it is tested before the init call uses it.
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), EVP_sha256(), nullptr) != 1) {
    throw base::Failure("SHA-256 indisponível");
  }
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) noexcept {
  EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size());
}

std::string Sha256::finish_hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Finalizing ends the context: no update may follow, and nothing here starts it again.
  EVP_DigestFinal_ex(state_->ctx.get(), digest, &length);
  return base::hex_encode(std::span<const unsigned char>(digest, length));
}

}  // namespace velkor::platform
