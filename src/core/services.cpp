#include "core/services.h"

#include <mutex>

namespace velkor::core {

namespace {

std::mutex& services_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<platform::Protector>& protector_slot() {
  static std::shared_ptr<platform::Protector> slot;
  return slot;
}
std::shared_ptr<platform::Opener>& opener_slot() {
  static std::shared_ptr<platform::Opener> slot;
  return slot;
}

}  // namespace

void set_protector(std::shared_ptr<platform::Protector> protector) {
  std::lock_guard guard(services_mutex());
  protector_slot() = std::move(protector);
}

std::shared_ptr<platform::Protector> current_protector() {
  {
    std::lock_guard guard(services_mutex());
    if (protector_slot()) return protector_slot();
  }
  // Built per use: the key file's place follows XDG_CONFIG_HOME and HOME, which are read at every use.
  return platform::make_system_protector();
}

void set_opener(std::shared_ptr<platform::Opener> opener) {
  std::lock_guard guard(services_mutex());
  opener_slot() = std::move(opener);
}

std::shared_ptr<platform::Opener> current_opener() {
  std::lock_guard guard(services_mutex());
  if (!opener_slot()) opener_slot() = platform::make_system_opener();
  return opener_slot();
}

}  // namespace velkor::core
