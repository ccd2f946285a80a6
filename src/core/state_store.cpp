// Bodies of the state-store commands: the page's key-value store, one file per key holding exactly the
// bytes of the stored text.

#include "core/state_store.h"

#include "base/utf8.h"
#include "core/paths.h"
#include "platform/files.h"

namespace velkor::core {

using platform::metadata_readable;

std::optional<std::string> state_store_read(const std::string& key) {
  const auto path = state_store_path(key);
  if (!metadata_readable(path)) return std::nullopt;
  std::string text = platform::read_file(path);
  if (!base::is_valid_utf8(text)) throw base::Failure("stream did not contain valid UTF-8");
  return text;
}

bool state_store_write(const records::DesktopStateStoreWritePayload& payload) {
  const auto path = state_store_path(payload.key);
  platform::create_folders(path.parent_path());
  platform::replace_file(path, payload.value);
  return true;
}

bool state_store_clear(const std::string& key) {
  const auto path = state_store_path(key);
  if (!metadata_readable(path)) return true;
  platform::remove_file(path);
  return true;
}

}  // namespace velkor::core
