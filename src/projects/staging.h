#pragma once
// Writing files so that a program killed at any moment leaves each of them either old or new, never a part.
//
// A file is first written whole under a temporary name in the receiving folder's metadata folder
// (".velkor/.write-<uuid>.tmp": no name a mod could give, since ".velkor" is the program's own) and then
// renamed over its place. The rename replaces the name, not the bytes, so a hard link at the place keeps its
// old content. Temporaries that a killed save left are removed by the next save or open of the folder.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/files.h"
#include "platform/folder_handle.h"

namespace velkor::projects {

class ContainedFolder;

/// A new name for one of the writer's temporary files, ".write-<uuid>.tmp".
std::string temporary_name();

/// True for the name of one of the writer's temporary files.
bool is_temporary_name(std::string_view name);

/// Removes, from the metadata folder of `root`, the temporaries that a stopped save left there. Never fails.
void remove_leftover_temporaries(const std::filesystem::path& root) noexcept;

/// The temporary files of one save. What was staged and not published is removed when the area goes, and
/// so is a metadata folder that the area made and left empty (a build workspace keeps no trace of it).
/// The metadata folder is held open from the project folder's handle (a link there refused), and every
/// temporary, and every target in the metadata folder or its snapshot folder, is reached through it: a
/// metadata folder swapped for a link meanwhile gets nothing written outside.
class StagingArea {
 public:
  /// Throws Failure "Caminho inseguro detectado: {folder}" when the metadata folder leads out of `root` or is
  /// a link; FileError when it cannot be opened or made.
  StagingArea(const std::filesystem::path& root, const ContainedFolder& contained);
  StagingArea(const StagingArea&) = delete;
  StagingArea& operator=(const StagingArea&) = delete;
  ~StagingArea();

  /// Writes `bytes` into a new temporary file and answers its path. Throws FileError.
  std::filesystem::path stage(std::string_view bytes, platform::Flush flush);

  /// Writes into a new temporary file what `fill` hands it, piece by piece, and answers its path. Throws
  /// FileError, or what `fill` throws (the temporary is then removed).
  std::filesystem::path stage_written(const std::function<void(platform::NewFile&)>& fill, platform::Flush flush);

  /// One durability barrier for everything staged with Flush::Later. Throws FileError.
  void flush() const;

  /// Renames a staged file over `target`, replacing what is there. Throws FileError.
  void publish_replacing(const std::filesystem::path& staged, const std::filesystem::path& target);

  /// Renames a staged file to `target` only when nothing is there; false (the staged file then goes with the
  /// area) when something is. Throws FileError.
  bool publish_if_absent(const std::filesystem::path& staged, const std::filesystem::path& target);

 private:
  void forget(const std::filesystem::path& staged);
  // The path through which `target` is reached: through the held metadata folder (or its snapshot folder,
  // made when missing) when it lies there, else `target` itself.
  std::filesystem::path held_target(const std::filesystem::path& target);

  std::filesystem::path meta_;
  std::optional<platform::FolderHandle> meta_folder_;
  std::optional<platform::FolderHandle> snapshots_folder_;
  bool made_meta_ = false;
  std::unordered_set<std::filesystem::path::string_type> pending_;  // staged, not yet published
};

}  // namespace velkor::projects
