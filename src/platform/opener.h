#pragma once
// Opening addresses and local files with the system's default handler.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace velkor::platform {

class Opener {
 public:
  virtual ~Opener() = default;
  /// Opens the address with its default handler. Throws Failure with the system's error text.
  virtual void open_uri(const std::string& uri) = 0;
  /// Opens a local file or folder with its default handler. Throws Failure with the system's error text.
  virtual void open_path(const std::filesystem::path& path) = 0;
};

/// The system's opener (GIO on Linux).
std::unique_ptr<Opener> make_system_opener();

/// The local path that the path part of a file address names ("/C:/logs/run.log" names the drive path
/// "C:/logs/run.log" on Windows; elsewhere the path part is the path).
std::string_view local_path_of_file_uri_path(std::string_view uri_path) noexcept;

/// True when `path` is an existing folder, or an existing file that opening would not run as a program
/// (Linux: no execute permission and not a desktop entry; Windows: no program, script, shortcut or
/// installer extension).
bool may_open_local_path(const std::filesystem::path& path);

}  // namespace velkor::platform
