#pragma once
// Showing a file or folder in the desktop's file manager. A file is never run: its folder is shown with the
// file selected where the file manager can do that.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/hex.h"
#include "base/windows_command_line.h"

namespace velkor::platform {

/// Shows `path` (which exists) and waits for the program that shows it. True when that program ended with
/// exit code 0, false for any other exit code. Throws SpawnError (the system's text) when no program could
/// be started or waited for.
bool reveal_in_file_manager(const std::filesystem::path& path, bool is_folder);

/// The Windows command line that shows `path` in Explorer: the folder itself, or for a file
/// `/select,` followed by the quoted path, so that the file is selected rather than opened.
inline std::string explorer_command_line(std::string_view path, bool is_folder) {
  if (is_folder) return "explorer " + base::windows_quote_argument(path);
  return "explorer /select," + base::windows_quote_argument(path);
}

/// A file: URI for an absolute POSIX path, every byte but unreserved ones and '/' percent-encoded.
inline std::string file_uri(std::string_view absolute_path) {
  std::string out = "file://";
  for (const char ch : absolute_path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = base::ascii_is_alnum(ch) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(base::hex_digit_upper(c >> 4));
      out.push_back(base::hex_digit_upper(c));
    }
  }
  return out;
}

/// The arguments of `gdbus` that ask the session's org.freedesktop.FileManager1 to show `absolute_path`:
/// ShowFolders for a folder, ShowItems (the folder with the item selected) for anything else.
inline std::vector<std::string> file_manager_dbus_arguments(std::string_view absolute_path, bool is_folder) {
  return {"call",
          "--session",
          "--dest",
          "org.freedesktop.FileManager1",
          "--object-path",
          "/org/freedesktop/FileManager1",
          "--method",
          is_folder ? "org.freedesktop.FileManager1.ShowFolders" : "org.freedesktop.FileManager1.ShowItems",
          "['" + file_uri(absolute_path) + "']",
          ""};
}

}  // namespace velkor::platform
