/*
 * Computes SHA-256 through Windows CNG and returns it as hex text, either in one call or over data
 * fed in pieces. Both routes use one wrapper that owns the provider and hash handles. Finishing
 * ends the hash, so all bytes must be added before it.
 */
#include "platform/sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <climits>
#include <span>

#include "base/failure.h"
#include "base/hex.h"

namespace velkor::platform {

namespace {

using Digest = std::array<unsigned char, 32>;

/// A CNG SHA-256 hash object; CNG keeps the object's memory itself.
struct Hash {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;

  Hash() {
    // Failure does not throw here: hash stays null for usable() to report, and the destructor
    // still closes a provider that did open.
    if (BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) &&
        !BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)))
      hash = nullptr;
  }
  ~Hash() {
    // The hash goes before the provider it was created from.
    if (hash) ::BCryptDestroyHash(hash);
    if (algorithm) ::BCryptCloseAlgorithmProvider(algorithm, 0);
  }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  bool usable() const noexcept { return hash != nullptr; }

  bool add(std::string_view bytes) noexcept {
    while (!bytes.empty()) {
      const std::size_t piece = std::min(bytes.size(), static_cast<std::size_t>(ULONG_MAX));
      // CNG's parameter is not const, but the input is only read.
      auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
      if (!BCRYPT_SUCCESS(::BCryptHashData(hash, data, static_cast<ULONG>(piece), 0))) return false;
      bytes.remove_prefix(piece);
    }
    return true;
  }

  bool finish(Digest& digest) noexcept {
    return BCRYPT_SUCCESS(::BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  }
};

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  Hash hash;
  Digest digest{};
  // Short-circuiting keeps a null hash from being used; empty input skips add's loop and gives the
  // digest of zero bytes.
  if (!hash.usable() || !hash.add(bytes) || !hash.finish(digest)) throw base::Failure("Falha ao calcular SHA-256.");
  return base::hex_encode(digest);
}

struct Sha256::State {
  Hash hash;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!state_->hash.usable()) throw base::Failure("SHA-256 indisponível");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) noexcept { state_->hash.add(bytes); }

std::string Sha256::finish_hex() {
  Digest digest{};
  state_->hash.finish(digest);
  return base::hex_encode(digest);
}

}  // namespace velkor::platform
