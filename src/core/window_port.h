#pragma once
// The window port: what a command body may ask of the window, without knowing which window it is.
//
// The shell implements these (GTK on Linux); tests use scripted doubles. Every member may be called from any
// worker thread: an implementation that needs the window hands the work to its main thread and waits.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::core {

/// The outcome of a dialog that the user did not cancel.
struct DialogChoice {
  /// The chosen location as a local path; absent when the location is not a local file path.
  std::optional<std::filesystem::path> local_path;
  /// Why the location could not be turned into a local path (the dialog layer's own text).
  std::string error;
};

struct FolderDialogOptions {
  std::string title;
};

struct SaveDialogOptions {
  std::string title;
  std::string filter_name;                      // e.g. "Java Archive (.jar)"
  std::vector<std::string> filter_extensions;   // without dots, e.g. {"jar"}
  std::optional<std::string> file_name;         // proposed name
  std::optional<std::filesystem::path> folder;  // starting folder
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  /// Blocks until the user closes the dialog; nullopt when cancelled.
  virtual std::optional<DialogChoice> pick_folder(const FolderDialogOptions& options) = 0;
  virtual std::optional<DialogChoice> save_file(const SaveDialogOptions& options) = 0;
};

/// The application handle that command bodies receive.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  /// Sends an event with a compact JSON payload to every listener. Never throws; a failed send is dropped.
  virtual void emit(std::string_view event, std::string payload_json) noexcept = 0;

  virtual Dialogs& dialogs() = 0;

  /// The program's version (base::kVersion), e.g. "0.6.4".
  virtual std::string package_version() const = 0;

  /// Shows, un-minimises and focuses the window labelled "main"; each step's failure is ignored.
  virtual void show_main_window() noexcept = 0;
};

}  // namespace velkor::core
