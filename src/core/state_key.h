#pragma once
// The state store's key rule, as a pure function.

#include <string>
#include <string_view>

namespace velkor::core {

inline constexpr std::string_view kEmptyStateKey = "Chave de storage vazia.";
inline constexpr std::string_view kInvalidStateKey = "Chave de storage inválida. Use apenas [a-zA-Z0-9._-].";

/// The key trimmed and lower-cased. Throws Failure with one of the two key texts: empty after trimming;
/// a character outside a-z A-Z 0-9 . _ -; or a name that Windows reserves for a device (con, prn, aux,
/// nul, com1-com9, lpt1-lpt9 before the first "."), which would silently write nowhere there.
std::string normalize_state_key(std::string_view key);

}  // namespace velkor::core
