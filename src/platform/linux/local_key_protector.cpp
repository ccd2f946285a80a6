// The protector of a single key file: AES-256-GCM under a random 32-byte key created on first use in a
// folder only the user can enter, sealed as "VKP1" (see sealing.h). Older releases kept this key in the data
// folder itself; the system protector still reads what they protected (user_key_protector.cpp).

#include <memory>

#include "platform/linux/sealing.h"
#include "platform/protector.h"

namespace velkor::platform {

namespace {

constexpr std::string_view kMagic = "VKP1";

class LocalKeyProtector final : public Protector {
 public:
  explicit LocalKeyProtector(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

  std::string protect(std::string_view entry, std::string_view plain) override {
    sealing::Key key;
    if (!sealing::read_key_file(key_file_, key)) sealing::create_key_file(key_file_, key);
    return sealing::seal(kMagic, key, entry, plain);
  }

  std::string unprotect(std::string_view entry, std::string_view sealed) override {
    sealing::Key key;
    if (!sealing::read_key_file(key_file_, key)) throw base::Failure("DPAPI falhou: chave de proteção local ausente");
    return sealing::open(kMagic, key, entry, sealed);
  }

 private:
  std::filesystem::path key_file_;
};

}  // namespace

std::unique_ptr<Protector> make_local_key_protector(std::filesystem::path key_file) {
  return std::make_unique<LocalKeyProtector>(std::move(key_file));
}

}  // namespace velkor::platform
