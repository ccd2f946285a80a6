#pragma once
// How the bridge's texts cross between the window's process and its web process in user messages: a small
// text inline as a byte string, a large one in a sealed memory file whose descriptor goes with the message, so
// that tens of megabytes are neither copied through the socket nor into the message. Used by both sides.

#include <gio/gunixfdlist.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "platform/linux/sealed_memory.h"

namespace velkor::shell {

/// Texts from this many bytes up go in a memory file.
inline constexpr std::size_t kSharedTextBytes = 256 * 1024;

/// A string's bytes as GBytes that keep the string, without a copy.
inline GBytes* bytes_of(std::string text) {
  auto* held = new std::string(std::move(text));
  return g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, held);
}

/// The parameters (floating) and descriptors (or null) of a message carrying `text`: "ay" inline, or "h"
/// naming a sealed memory file. Null parameters when no memory file could be made for a large text.
inline std::pair<GVariant*, GUnixFDList*> pack_text(GBytes* text) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(text, &size));
  if (size < kSharedTextBytes) return {g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, text, TRUE), nullptr};
  int fd = platform::make_sealed_memory_file("velkor-bridge-text", data, size);
  if (fd < 0) return {nullptr, nullptr};
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
  return {g_variant_new_handle(0), fds};
}

/// The text a message carries, or null when it carries none in either form (a memory file must be sealed
/// against shrinking and writing). A mapped text stays mapped while the bytes live.
inline GBytes* unpack_text(GVariant* parameters, GUnixFDList* fds) {
  if (parameters == nullptr) return nullptr;
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) return g_variant_get_data_as_bytes(parameters);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_HANDLE) || fds == nullptr) return nullptr;
  const gint index = g_variant_get_handle(parameters);
  if (index < 0 || index >= g_unix_fd_list_get_length(fds)) return nullptr;
  const int fd = g_unix_fd_list_get(fds, index, nullptr);  // a duplicate, ours to close
  if (fd < 0) return nullptr;
  const std::optional<platform::SealedMapping> mapping = platform::map_sealed_memory_file(fd);  // closes fd
  if (!mapping) return nullptr;
  if (mapping->size == 0) return g_bytes_new(nullptr, 0);
  return g_bytes_new_with_free_func(
      mapping->address, mapping->size,
      [](gpointer data) {
        auto* held = static_cast<platform::SealedMapping*>(data);
        platform::unmap_sealed_memory(*held);
        delete held;
      },
      new platform::SealedMapping(*mapping));
}

}  // namespace velkor::shell
