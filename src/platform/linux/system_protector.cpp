#include "platform/protector.h"

namespace velkor::platform {

std::unique_ptr<Protector> make_system_protector(const std::filesystem::path& key_folder) {
  return make_local_key_protector(key_folder / "protector.key");
}

}  // namespace velkor::platform
