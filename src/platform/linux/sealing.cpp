// AES-256-GCM sealing and the key file of the Linux protector (see sealing.h).

#include "platform/linux/sealing.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/linux/fd_io.h"
#include "platform/protector.h"
#include "platform/random.h"
#include "platform/system_error.h"

namespace velkor::platform::sealing {

namespace {

constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

std::string system_text(int code) { return system_error_text(code); }

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
  CipherContext() = default;
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
};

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

}  // namespace

void unavailable(const std::string& detail) { throw ProtectorUnavailable("DPAPI falhou: " + detail); }

void random_key(Key& key) {
  if (!fill_random(key.bytes)) unavailable(std::string(kNoRandomness));
}

std::string seal(std::string_view magic, const Key& key, std::string_view entry, std::string_view plain) {
  unsigned char nonce[kNonceSize];
  if (!fill_random(nonce)) unavailable(std::string(kNoRandomness));

  std::string out(magic);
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

std::string open(std::string_view magic, const Key& key, std::string_view entry, std::string_view sealed) {
  if (sealed.size() < magic.size() + kNonceSize + kTagSize || sealed.substr(0, magic.size()) != magic) {
    throw base::Failure("DPAPI falhou: formato de dados protegidos desconhecido");
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data() + magic.size());
  const std::string_view cipher =
      sealed.substr(magic.size() + kNonceSize, sealed.size() - magic.size() - kNonceSize - kTagSize);
  std::string tag(sealed.substr(sealed.size() - kTagSize));
  std::string plain(cipher.size(), '\0');

  CipherContext c;
  int len = 0;
  int tail = 0;
  const bool ok =
      c.ctx != nullptr && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.bytes, nonce) == 1 &&
      EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(entry.data()),
                        static_cast<int>(entry.size())) == 1 &&
      EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                        reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) == 1;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    throw base::Failure("DPAPI falhou: dados protegidos inválidos ou de outro usuário");
  }
  return plain;
}

bool read_key_file(const std::filesystem::path& file, Key& key) {
  // O_NONBLOCK: a FIFO in the key's place is refused below instead of waited on.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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

/// The key is written to a private temporary file, which is then linked into place: the link fails when
/// another process created the key first, and then that key is used.
void create_key_file(const std::filesystem::path& file, Key& key) {
  const std::filesystem::path folder = file.parent_path();
  prepare_folder(folder);
  random_key(key);
  const std::filesystem::path temp = folder / ("." + file.filename().string() + ".new-" + random_suffix());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) unavailable(system_text(errno));
  int code = 0;
  if (!write_all(fd, std::string_view(reinterpret_cast<const char*>(key.bytes), kKeySize))) code = errno;
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  ::close(fd);
  if (code == 0 && ::link(temp.c_str(), file.c_str()) != 0) code = errno;
  ::unlink(temp.c_str());
  if (code == EEXIST) {
    if (!read_key_file(file, key)) unavailable(system_text(ENOENT));
    return;
  }
  if (code != 0) unavailable(system_text(code));
}

}  // namespace velkor::platform::sealing
