#pragma once
// Where a new project goes, and how the project manifest, the sync file and the snapshots are built,
// written and read.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/project_records.h"

namespace velkor::projects {

inline constexpr std::string_view kSyncFileText = R"({"queue":[],"lastError":null})";
inline constexpr std::string_view kDefaultFolderName = "velkor-project";

/// "independent" when the trimmed, ASCII-lower-cased text is that word; "linked" otherwise.
std::string normalize_project_name_mode(const std::optional<std::string>& mode);

/// True for a create mode that selects a workspace (trimmed, ASCII case ignored).
bool is_workspace_mode(const std::optional<std::string>& mode);

/// A folder name made of ASCII letters and digits with single '-' between runs of anything else.
std::string project_folder_slug(std::string_view name);

/// `base` joined with `name` by `separator`, unless `base` already ends in '\' or '/'.
std::string join_for_platform(std::string_view base, std::string_view name, char separator);

/// The parent folder's text of a project folder made by join_for_platform, without trailing separators.
std::string workspace_of(std::string_view project_folder, std::string_view slug);

/// A folder text from the page, already trimmed to `trimmed`: refused with "Caminho inseguro detectado: {raw}"
/// when `raw` holds a NUL anywhere (the system would cut the path there); otherwise the trimmed text, made
/// absolute against the working folder when it is relative, so that what is created and what is stored name
/// the same place.
std::string checked_folder_text(std::string_view raw, std::string_view trimmed);

struct ProjectDestination {
  std::string folder;            // the project folder's text
  bool workspace = false;        // chosen by workspace mode
  std::string workspace_folder;  // the trimmed base path in workspace mode
  std::string slug;
};

/// Throws Failure "Caminho de pasta vazio." for a blank base path and the checked_folder_text refusal; a
/// relative base path is made absolute first.
ProjectDestination resolve_project_destination(const records::DesktopProjectCreatePayload& payload);

/// Accepts a missing folder or an empty one; throws Failure otherwise.
void check_project_destination(const std::filesystem::path& folder);

/// True when `path` is given and its file-system information can be read.
bool path_exists(const std::optional<std::filesystem::path>& path);

records::DesktopLocalProjectManifest new_project_manifest(std::string_view folder_text,
                                                          const records::DesktopProjectCreatePayload& payload);

/// Reads `.velkor/project.json`; throws Failure "Projeto inválido. Não foi encontrado {}." or
/// "project.json inválido: {}".
records::DesktopLocalProjectManifest read_project_manifest(std::string_view folder_text);
/// The same, without the mod files' contents (checked as they stand, with the same texts, and not kept): what
/// a save needs of the manifest before it.
records::ProjectManifestOutline read_project_manifest_outline(std::string_view folder_text);

/// Replaces `.velkor/project.json` (atomically) and creates `.velkor/sync.json` when absent.
void write_project_manifest(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m);

class ContainedFolder;
class StagingArea;

/// The first half of write_project_manifest: the manifest written whole and flushed under a temporary name in
/// the metadata folder. Nothing shows it until publish(), and it goes with the object otherwise. It may be made
/// beside other work on the same folder.
class StagedManifest {
 public:
  /// Throws Failure with the refusal or system text.
  StagedManifest(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m);
  StagedManifest(const StagedManifest&) = delete;
  StagedManifest& operator=(const StagedManifest&) = delete;
  ~StagedManifest();

  /// Replaces `.velkor/project.json` with the staged manifest and creates `.velkor/sync.json` when absent.
  /// Once only. Throws Failure.
  void publish();

 private:
  std::filesystem::path folder_;
  std::unique_ptr<ContainedFolder> contained_;
  std::unique_ptr<StagingArea> staging_;
  std::filesystem::path staged_;
  records::ProjectManifestOutline outline_;
};

/// A new snapshot (a DesktopLocalProjectSnapshot) of the manifest's version, loader and mod, written whole and
/// flushed under a temporary name in the metadata folder: nothing shows it until publish(), and it goes with
/// the object otherwise. It may be made beside other work on the same folder.
class StagedSnapshot {
 public:
  /// Throws Failure with the refusal or system text. `digest` is the snapshot_digest of `m` when the caller
  /// has it already.
  StagedSnapshot(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m,
                 std::string_view source, std::optional<std::string> digest = std::nullopt);
  StagedSnapshot(const StagedSnapshot&) = delete;
  StagedSnapshot& operator=(const StagedSnapshot&) = delete;
  ~StagedSnapshot();

  /// Puts the snapshot in the snapshot folder, notes it as the newest with its digest, keeps the listing's
  /// number of snapshots, and answers its id. Once only. Throws Failure.
  std::string publish();

 private:
  std::filesystem::path folder_;
  std::unique_ptr<ContainedFolder> contained_;
  std::string id_;
  std::string name_;
  std::filesystem::path file_;
  std::unique_ptr<StagingArea> staging_;
  std::filesystem::path staged_;
  std::string digest_;
};

/// Writes a new snapshot file (StagedSnapshot, published) of the manifest's version, loader and mod, and
/// answers its id. Notes it as the newest, with its digest (`digest` when the caller has it already).
std::string write_project_snapshot(const std::filesystem::path& folder, const records::DesktopLocalProjectManifest& m,
                                   std::string_view source, std::optional<std::string> digest = std::nullopt);

/// The SHA-256 of what a snapshot of `m` holds besides its id, time and source: version, loader and mod.
std::string snapshot_digest(const records::DesktopLocalProjectManifest& m);
/// The same digest of what the snapshot `s` holds.
std::string snapshot_digest(const records::DesktopLocalProjectSnapshot& s);

/// Reads the snapshot `id` of the project folder when its name is a plain file name there, the file stays
/// inside the folder, reads whole as a snapshot, and holds what `digest` (a snapshot_digest) says; nullopt
/// otherwise (a missing, replaced or damaged snapshot). Never throws.
std::optional<records::DesktopLocalProjectSnapshot> read_checked_snapshot(const std::filesystem::path& folder,
                                                                          std::string_view id, std::string_view digest);

/// The id of the newest snapshot when it holds exactly the version, loader and mod of `m`: its digest as
/// noted, and its file still there and still holding what the note says (a snapshot file replaced since, by
/// a restored backup or a sync, is not taken for this save's); nullopt otherwise.
std::optional<std::string> newest_snapshot_equal_to(const std::filesystem::path& folder,
                                                    const records::DesktopLocalProjectManifest& m,
                                                    const std::string& digest);

}  // namespace velkor::projects
