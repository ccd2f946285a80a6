#pragma once
// SHA-256 through the system's cryptography (OpenSSL's libcrypto on Linux, CNG on Windows): the one-shot
// digest of bytes at hand, and a hasher for bytes that arrive piece by piece (a download).

#include <memory>
#include <string>
#include <string_view>

namespace velkor::platform {

/// The SHA-256 of `bytes` as 64 lower-case hexadecimal digits. Throws base::Failure("Falha ao calcular SHA-256.")
/// when the system cannot compute it.
std::string sha256_hex(std::string_view bytes);

/// HMAC-SHA256 (RFC 2104) of `message` under `key`, as 64 lower-case hexadecimal digits. Throws as sha256_hex.
std::string hmac_sha256_hex(std::string_view key, std::string_view message);

/// SHA-256 of a stream of pieces. One thread at a time; after finish_hex() the hasher takes nothing more.
class Sha256 {
 public:
  /// Throws base::Failure("SHA-256 indisponível") when the system offers no SHA-256.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes) noexcept;
  /// The digest of every piece given, as 64 lower-case hexadecimal digits.
  std::string finish_hex();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velkor::platform
