/*
 * Joins the Secret Service vault and the user's key file, an empty path when none is found, into
 * one protector.
 */
#include "platform/linux/user_key_protector.h"

namespace velkor::platform {

std::unique_ptr<Protector> make_system_protector() {
  return make_user_key_protector(make_secret_service_vault(), user_key_file().value_or(std::filesystem::path()));
}

}  // namespace velkor::platform
