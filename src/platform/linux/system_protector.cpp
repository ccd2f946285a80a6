#include "platform/linux/user_key_protector.h"

namespace velkor::platform {

std::unique_ptr<Protector> make_system_protector(const std::filesystem::path& older_key_folder) {
  return make_user_key_protector(make_secret_service_vault(), user_key_file().value_or(std::filesystem::path()),
                                 older_key_folder / "protector.key");
}

}  // namespace velkor::platform
