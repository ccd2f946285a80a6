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
  std::string text = platform::read_regular_file(path, kMaxStateValueBytes);
  if (!base::is_valid_utf8(text)) throw base::Failure("stream did not contain valid UTF-8");
  return text;
}

bool state_store_write(const records::DesktopStateStoreWritePayload& payload) {
  const auto path = state_store_path(payload.key);
  // What could not be read back is not written.
  if (payload.value.size() > kMaxStateValueBytes) {
    throw base::Failure("Valor grande demais para o storage: " + std::to_string(payload.value.size()) +
                        " bytes (o limite é de " + std::to_string(kMaxStateValueBytes >> 20) + " MiB).");
  }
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
