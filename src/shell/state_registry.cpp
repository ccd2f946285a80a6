#include "shell/state_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

namespace velkor::shell {

std::string demangle(const char* mangled_name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled_name, nullptr, nullptr, &status);
  std::string out = (status == 0 && readable != nullptr) ? readable : mangled_name;
  std::free(readable);
  return out;
}

void StateRegistry::add(std::type_index type, const char* mangled_name, std::shared_ptr<void> value) {
  std::lock_guard lock(mutex_);
  if (values_.contains(type)) {
    throw std::logic_error("state for type '" + demangle(mangled_name) + "' is already being managed");
  }
  values_.emplace(type, std::move(value));
}

std::shared_ptr<void> StateRegistry::get(std::type_index type) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(type);
  return it == values_.end() ? nullptr : it->second;
}

}  // namespace velkor::shell
