#pragma once
// Whole-file writes used by the project routines. Errors are thrown as Failure with the system's own text.

#include <filesystem>
#include <string_view>

#include "platform/files.h"

namespace velkor::projects {

/// Creates the file or replaces its whole content, in place.
void write_whole_file(const std::filesystem::path& path, std::string_view bytes);

/// Creates the file only when nothing of that name exists, not even a dangling link. Answers false (and
/// writes nothing) when something is there already.
bool create_new_file(const std::filesystem::path& path, std::string_view bytes);

using platform::create_folders;

}  // namespace velkor::projects
