#pragma once
// The page's key-value store: one file per key in the data folder's state folder, holding exactly the bytes
// of the stored text. Each body throws Failure with the exact text the page receives.

#include <cstdint>
#include <optional>
#include <string>

#include "records/app_records.h"

namespace velkor::core {

/// The largest value the store keeps: a larger one is refused when written, and a file larger than this (or
/// anything but a regular file: a link, a FIFO, a folder) fails when read, with a text that names the file.
inline constexpr std::uint64_t kMaxStateValueBytes = std::uint64_t{256} << 20;

std::optional<std::string> state_store_read(const std::string& key);  // nullopt: nothing stored
bool state_store_write(const records::DesktopStateStoreWritePayload& payload);
bool state_store_clear(const std::string& key);  // true also when nothing was stored

}  // namespace velkor::core
