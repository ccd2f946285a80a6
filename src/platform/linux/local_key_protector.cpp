// The Linux stand-in for the data-protection API: AES-256-GCM under a random 32-byte key that is created
// on first use in a folder only the user can enter. The sealed form is
//   "VKP1" | 12-byte nonce | ciphertext | 16-byte tag
// with the entry name as additional authenticated data.

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "base/hex.h"
#include "platform/protector.h"
#include "platform/random.h"
#include "platform/system_error.h"

namespace velkor::platform {

namespace {

constexpr std::string_view kMagic = "VKP1";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

std::string system_text(int code) { return system_error_text(code); }

[[noreturn]] void unavailable(const std::string& detail) { throw ProtectorUnavailable("DPAPI falhou: " + detail); }

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  CipherContext() = default;
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
};

/// Wipes the key material when it goes out of scope.
struct Key {
  unsigned char bytes[kKeySize]{};
  ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

/// Reads the key; false when the file does not exist. Throws ProtectorUnavailable when it cannot be used.
bool read_key(const std::filesystem::path& file, Key& key) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    unavailable(system_text(errno));
  }
  struct stat info {};
  const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                      info.st_size == static_cast<off_t>(kKeySize);
  std::size_t have = 0;
  while (usable && have < kKeySize) {
    const ssize_t got = ::read(fd, key.bytes + have, kKeySize - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (!usable || have != kKeySize) unavailable("chave de proteção local inválida");
  return true;
}

/// Makes `folder` (and its parents) exist, with the key's own folder closed to other users.
void prepare_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) unavailable(system_text(errno));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) unavailable(system_text(errno));
  if (!S_ISDIR(info.st_mode)) unavailable(system_text(ENOTDIR));
  if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
}

/// Creates a new key file. The key is written to a private temporary file, which is then linked into
/// place: the link fails when another process created the key first, and then that key is used.
void create_key(const std::filesystem::path& file, Key& key) {
  const std::filesystem::path folder = file.parent_path();
  prepare_folder(folder);
  if (!fill_random(key.bytes)) unavailable(std::string(kNoRandomness));
  unsigned char suffix[8];
  (void)fill_random(suffix);
  std::string temp_name = "." + file.filename().string() + ".new-";
  for (unsigned char byte : suffix) temp_name += base::hex_digit(byte);
  const std::filesystem::path temp = folder / temp_name;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) unavailable(system_text(errno));
  int code = 0;
  std::size_t done = 0;
  while (done < kKeySize) {
    const ssize_t put = ::write(fd, key.bytes + done, kKeySize - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      code = put < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  ::close(fd);
  if (code == 0 && ::link(temp.c_str(), file.c_str()) != 0) code = errno;
  ::unlink(temp.c_str());
  if (code == EEXIST) {
    if (!read_key(file, key)) unavailable(system_text(ENOENT));
    return;
  }
  if (code != 0) unavailable(system_text(code));
}

class LocalKeyProtector final : public Protector {
 public:
  explicit LocalKeyProtector(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

  std::string protect(std::string_view entry, std::string_view plain) override {
    Key key;
    if (!read_key(key_file_, key)) create_key(key_file_, key);
    unsigned char nonce[kNonceSize];
    if (!fill_random(nonce)) unavailable(std::string(kNoRandomness));

    std::string out(kMagic);
    out.append(reinterpret_cast<const char*>(nonce), kNonceSize);
    const std::size_t body = out.size();
    out.resize(body + plain.size() + kTagSize);
    auto* cipher_out = reinterpret_cast<unsigned char*>(out.data() + body);

    CipherContext c;
    int len = 0;
    bool ok = c.ctx != nullptr && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(entry.data()),
                                static_cast<int>(entry.size())) == 1 &&
              EVP_EncryptUpdate(c.ctx, cipher_out, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                                static_cast<int>(plain.size())) == 1;
    int tail = 0;
    ok = ok && EVP_EncryptFinal_ex(c.ctx, cipher_out + len, &tail) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher_out + plain.size()) == 1;
    if (!ok) throw base::Failure("DPAPI falhou: falha ao cifrar os dados");
    return out;
  }

  std::string unprotect(std::string_view entry, std::string_view sealed) override {
    Key key;
    if (!read_key(key_file_, key)) throw base::Failure("DPAPI falhou: chave de proteção local ausente");
    if (sealed.size() < kMagic.size() + kNonceSize + kTagSize || sealed.substr(0, kMagic.size()) != kMagic) {
      throw base::Failure("DPAPI falhou: formato de dados protegidos desconhecido");
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + kMagic.size());
    const std::string_view cipher =
        sealed.substr(kMagic.size() + kNonceSize, sealed.size() - kMagic.size() - kNonceSize - kTagSize);
    std::string tag(sealed.substr(sealed.size() - kTagSize));
    std::string plain(cipher.size(), '\0');

    CipherContext c;
    int len = 0;
    int tail = 0;
    const bool ok = c.ctx != nullptr && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
                    EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce) == 1 &&
                    EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(entry.data()),
                                      static_cast<int>(entry.size())) == 1 &&
                    EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                      reinterpret_cast<const unsigned char*>(cipher.data()),
                                      static_cast<int>(cipher.size())) == 1 &&
                    EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) == 1;
    if (!ok) {
      OPENSSL_cleanse(plain.data(), plain.size());
      throw base::Failure("DPAPI falhou: dados protegidos inválidos ou de outro usuário");
    }
    return plain;
  }

 private:
  std::filesystem::path key_file_;
};

}  // namespace

std::unique_ptr<Protector> make_local_key_protector(std::filesystem::path key_file) {
  return std::make_unique<LocalKeyProtector>(std::move(key_file));
}

}  // namespace velkor::platform
