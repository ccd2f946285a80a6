#pragma once
// Managed state: at most one shared value per type, looked up by type.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>

namespace velkor::shell {

class StateRegistry {
 public:
  /// Adds `value` under `type`. Throws std::logic_error "state for type '{}' is already being managed"
  /// (the demangled type name in place of {}) when the type already has a value.
  void add(std::type_index type, const char* mangled_name, std::shared_ptr<void> value);
  /// The value of `type`, or nullptr when none is managed.
  std::shared_ptr<void> get(std::type_index type) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

/// The readable form of a type name from typeid(...).name().
std::string demangle(const char* mangled_name);

}  // namespace velkor::shell
