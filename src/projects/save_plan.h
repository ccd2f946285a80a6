#pragma once
// What a save that knows each file's base does with each file, decided before anything is written.
//
// The page sends the mod as it has it, each file with its base (what the folder held at that path when the page
// last had it from this program), and the files the user removed, each with its base. A file is written only
// where the folder still holds its base (or nothing, for a file new in the program); a file the program did not
// change and the folder did is the folder's, and the page takes it in; a file changed in both places is a
// conflict, of which nothing is written; a file is removed only when the user removed it and the folder still
// holds its base.

#include <map>
#include <string>
#include <vector>

#include "projects/file_bases.h"
#include "records/project_records.h"

namespace velkor::projects {

struct SavePlan {
  /// The mod's files as the folder holds them once the save is done, in the order the page sent them: the sent
  /// content where the folder has (or gets) it, the folder's where it kept its own.
  std::vector<records::ModFilePayload> files;
  /// The files to write (indices into `files`, whose content is then the sent one), each with the digest of
  /// its bytes.
  std::vector<std::size_t> writes;
  std::vector<std::string> write_digests;
  /// Normalised paths to remove: removed by the user, the folder still holding their base.
  std::vector<std::string> removals;
  /// Normalised paths the folder holds that the page did not name (files it could not read, files added
  /// outside that it has not taken in): left as they are, and still the project's.
  std::vector<std::string> untouched;
  /// What the page is told (the bases of the files settled by this save, what it takes in, the conflicts, what
  /// could not be read).
  records::DesktopFolderReport report;
};

/// Decides the save of `sent` (the page's files, whose contents move into the plan's `files` where kept) against
/// the folder `look` sees. `previous` is the stored manifest's managed list. Throws Failure with
/// the refusal text of a bad path, or the decoding failure of a bad Base64 content, before anything is written.
SavePlan plan_save(FolderLook& look, std::vector<records::ModFilePayload>&& sent,
                   const std::map<std::string, std::string>& bases, const std::map<std::string, std::string>& removed,
                   const std::vector<std::string>& previous);

/// The same keys in normal form (check_relative_path); keys that do not pass are dropped.
std::map<std::string, std::string> normalised_keys(const std::map<std::string, std::string>& by_path);

}  // namespace velkor::projects
