/*
 * Linux has no Windows system folder, so the answer is always empty.
 */
#include "platform/system_folder.h"

namespace velkor::platform {

std::optional<std::filesystem::path> windows_system_folder() { return std::nullopt; }

}  // namespace velkor::platform
