#pragma once
// AES-256-GCM sealing under a 32-byte key, and the key file, for the Linux protector (user_key_protector.h).
// The sealed form is
//   magic (4 bytes) | 12-byte nonce | ciphertext | 16-byte tag
// with the entry name as additional authenticated data. Failure texts follow the data-protection route's
// ("DPAPI falhou: ..."), so the page sees one family of texts on every system.

#include <openssl/crypto.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkor::platform::sealing {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kMagicSize = 4;

/// Key material, wiped when it goes out of scope.
struct Key {
  unsigned char bytes[kKeySize]{};
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

/// Throws ProtectorUnavailable("DPAPI falhou: <detail>").
[[noreturn]] void unavailable(const std::string& detail);

/// Fills `key` with fresh random bytes; throws ProtectorUnavailable when the system has none.
void random_key(Key& key);

/// `magic` must be kMagicSize bytes. Throws base::Failure when the cipher fails.
std::string seal(std::string_view magic, const Key& key, std::string_view entry, std::string_view plain);
/// The plain bytes; throws base::Failure when `sealed` is not of `magic` or was not sealed under `key` for
/// `entry`.
std::string open(std::string_view magic, const Key& key, std::string_view entry, std::string_view sealed);

/// Reads a key file; false when it does not exist. Throws ProtectorUnavailable when it exists but cannot be
/// used (not a regular file of this user, not exactly kKeySize bytes, unreadable).
bool read_key_file(const std::filesystem::path& file, Key& key);
/// Creates a new key file (its folder 0700 and the file 0600, the parents as needed). When another process
/// created the file first, that key is read instead. Throws ProtectorUnavailable.
void create_key_file(const std::filesystem::path& file, Key& key);

}  // namespace velkor::platform::sealing
