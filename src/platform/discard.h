#pragma once
// Getting rid of a folder that nothing needs any more without making anyone wait for its files to go: what a
// finished build leaves in its workspace, what a Java download leaves in its staging folder, a runtime that was
// replaced. On some file systems every deleted file costs a discard request to the disk, so a tree of some
// hundred megabytes takes a noticeable time to remove.

#include <filesystem>
#include <string_view>

namespace velkor::platform {

/// The name prefix of what discard() took out of the way.
inline constexpr std::string_view kDiscardedPrefix = ".discarded-";

/// Renames `path` (a folder or a file) to kDiscardedPrefix + its name in the same folder at once, and removes it
/// on a thread of its own; inline when the rename fails or no thread can be had. Ignores every failure.
void discard(const std::filesystem::path& path) noexcept;

/// Removes, inline, whatever discard() left in `folder` (a program that stopped before its thread was done).
/// Ignores every failure.
void remove_discarded(const std::filesystem::path& folder) noexcept;

}  // namespace velkor::platform
