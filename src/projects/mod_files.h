#pragma once
// Safe writing of a mod's files into a folder, and reading them back: the managed list, the writes, and the
// removal of files the mod no longer lists. The text rules they apply (the relative-path check, the binary
// types, the Base64 rule) are projects/mod_file_rules.h.
//
// Nothing is written, read or deleted outside the receiving folder: besides the text checks, every location
// is resolved (links followed) and must stay inside the resolved folder, and writes, removals and reads go
// relative to the folder's own handle, one component at a time (platform/folder_handle.h), so that what was
// checked is what is changed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "platform/folder_handle.h"
#include "projects/mod_file_rules.h"
#include "records/mod_records.h"

namespace velkor::projects {

/// Normalised paths of `files`, without exact duplicates, in ascending byte order. Throws Failure with the
/// text of the first bad path.
std::vector<std::string> collect_managed_files(const std::vector<records::ModFilePayload>& files);
std::vector<std::string> collect_managed_files(const std::vector<records::ModFileOutline>& files);

/// A folder that receives files, resolved once; tells whether a relative location stays inside it.
class ContainedFolder {
 public:
  /// Throws Failure (the system's text) when the folder cannot be resolved.
  explicit ContainedFolder(std::filesystem::path root);

  const std::filesystem::path& root() const noexcept { return root_; }
  const std::filesystem::path& resolved_root() const noexcept { return resolved_; }

  /// A link on the way to `relative` (a normalised path) that leads out of the folder.
  struct LinkOut {
    std::string link;       // the link's own path, its named components joined by '/'
    bool broken = false;    // it leads nowhere (a dangling or looping link)
    bool is_place = false;  // the link is `relative` itself, not a folder on the way
  };

  /// The first link on the way to `relative` (a normalised path) that, resolved, does not lie inside the folder;
  /// nullopt when the place lies inside. Parts that do not exist yet are inside.
  std::optional<LinkOut> link_out(std::string_view relative) const;

  /// True when `relative` lies inside the folder with every existing link on the way resolved (link_out).
  bool contains(std::string_view relative) const { return !link_out(relative); }

 private:
  std::filesystem::path root_;
  std::filesystem::path resolved_;
  // Folders already found inside, by relative text, with where they lead.
  mutable std::unordered_map<std::string, std::filesystem::path> known_folders_;
};

/// The refusal of a save of the file `path` (as given) whose place lies outside the project folder through
/// `link`, with the way out: "Não foi possível salvar {path}: ...", which file or folder is a link leading out (or
/// nowhere), and that it is to be replaced by a plain one or removed.
std::string link_out_refusal(std::string_view path, const ContainedFolder::LinkOut& link);

/// Removes the folders that hold `relative` (a normalised path of a removed file) while they are empty,
/// innermost first, never `root` itself and never through a link. Ignores every failure.
void prune_empty_dirs(const std::filesystem::path& root, std::string_view relative);

/// What write_mod_files put in place: the new managed list and the identities of the files written.
struct WrittenMod {
  std::vector<std::string> managed;
  std::vector<platform::FileIdentity> written;
};

/// A mod's files made ready to be put in place. Everything about writing `files` into `root` that can be checked
/// before the first write is checked: every path, every Base64 content, the file system's limits on names, a
/// file where another file needs a folder (in the mod or on disk, unless `removable` names it: files the save
/// removes before it writes), a folder where a file goes, and links that lead out. Meanwhile every file's bytes
/// (a Base64 content decoded once, straight into its file) are written whole under a temporary name in the
/// metadata folder, and the batch is flushed; a file whose place already holds exactly its bytes (a regular file,
/// not reached through a link) is left as it is instead. A file keeps the execute permission of the file it
/// replaces; a new one gets it when it is a script (is_script). Nothing outside the metadata folder changes before
/// publish(); what is not published goes when the object goes, and so does a metadata folder it made and left empty.
class StagedModFiles {
 public:
  /// Throws Failure with the refusal, decoding (naming the file) or system text; nothing staged remains.
  StagedModFiles(const std::filesystem::path& root, const std::vector<records::ModFilePayload>& files,
                 const std::vector<std::string>& removable);
  StagedModFiles(const StagedModFiles&) = delete;
  StagedModFiles& operator=(const StagedModFiles&) = delete;
  ~StagedModFiles();

  /// The new managed list.
  const std::vector<std::string>& managed() const noexcept { return managed_; }

  /// Renames each staged file over its place, reached from the folder's own handle one component at a time (so
  /// a kill leaves each file old or new, a hard link at a place keeps its bytes, and a folder swapped for a link
  /// that leads out is refused, never written through), then flushes. Deletes nothing; once only. Throws
  /// Failure with the refusal or system text; a failure midway leaves the files already renamed into place.
  WrittenMod publish();

 private:
  void clean_up() noexcept;
  // The folder that holds `relative` (a normalised path) as it is now, opened without creating anything and
  // kept for the other files there; null when it cannot be opened so.
  const platform::FolderHandle* existing_parent(std::string_view relative);

  std::filesystem::path root_;
  std::vector<std::string> managed_;
  std::vector<std::string> given_;   // each file's path as given, for refusal texts
  std::vector<std::string> paths_;   // the same, normalised
  std::vector<std::string> staged_;  // each file's temporary name; empty for a file left as it was
  std::size_t staged_count_ = 0;
  std::vector<bool> executable_;
  std::unordered_map<std::string, std::optional<platform::FolderHandle>> existing_;
  std::optional<platform::FolderHandle> top_;
  std::optional<platform::FolderHandle> meta_;
  bool had_meta_ = true;
  std::size_t published_ = 0;
};

/// The checks of StagedModFiles alone (the files are staged and removed again). Answers the new managed list;
/// throws Failure as StagedModFiles does.
std::vector<std::string> check_mod_files(const std::filesystem::path& root,
                                         const std::vector<records::ModFilePayload>& files,
                                         const std::vector<std::string>& removable);

/// The writing half of write_project_files: the files staged (StagedModFiles) and published. Throws Failure as
/// those do.
WrittenMod write_mod_files(const std::filesystem::path& root, const std::vector<records::ModFilePayload>& files,
                           const std::vector<std::string>& removable);

/// The deleting half: removes the files of `previous` that `written.managed` no longer names, and the folders
/// this empties, each reached from the folder's own handle (a link is removed as a link, never followed). A
/// stale name that reaches a file just written (the old spelling of a case-only rename on a case-blind file
/// system) is not removed. Ignores every failure.
void remove_stale_files(const std::filesystem::path& root, const std::vector<std::string>& previous,
                        const WrittenMod& written);

/// The entries of `previous` that `managed` no longer names, normalised; refused entries are left out.
std::vector<std::string> stale_entries(const std::vector<std::string>& previous,
                                       const std::vector<std::string>& managed);

/// Writes `files` into `root` (write_mod_files), then deletes the files of `previous` that the new list no
/// longer names (remove_stale_files). Answers the new managed list. Throws Failure as write_mod_files; a
/// failure deletes nothing.
std::vector<std::string> write_project_files(const std::filesystem::path& root,
                                             const std::vector<std::string>& previous,
                                             const std::vector<records::ModFilePayload>& files);

/// Reads back the files named by `candidates` (or, when none are named, every regular file below `root`
/// except what the top-level ".velkor" holds, links neither followed nor taken). nullopt when the folder
/// cannot be read completely: a refused path or a file that exists but cannot be read. Missing entries,
/// non-files and locations outside are left out. Each content is file_content of the bytes read.
std::optional<std::vector<records::ModFilePayload>> read_project_files(const std::filesystem::path& root,
                                                                       const std::vector<std::string>& candidates);

}  // namespace velkor::projects
