#pragma once
// Project command payloads and the stored project records.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/codec.h"
#include "records/mod_records.h"

namespace velkor::records {

struct DesktopProjectCreatePayload {
  std::optional<std::string> mode;
  std::string basePath;
  std::optional<std::string> folderName;
  std::string version;
  std::string loader;
  std::optional<std::string> prompt;
  std::optional<std::string> remoteProjectId;
  std::optional<std::string> projectName;
  std::optional<std::string> projectNameMode;
  GeneratedModPayload mod;
  bool operator==(const DesktopProjectCreatePayload&) const = default;
};

// A folder this program did not create, made a project as it is: `version` and `loader` stand where its files
// do not say them.
struct DesktopProjectAdoptPayload {
  std::string path;
  std::string version;
  std::string loader;
  std::optional<std::string> projectName;
  std::optional<std::string> projectNameMode;
  bool operator==(const DesktopProjectAdoptPayload&) const = default;
};

struct DesktopProjectSavePayload {
  std::string path;
  std::string version;
  std::string loader;
  std::optional<std::string> prompt;
  std::optional<std::string> remoteProjectId;
  std::optional<std::int64_t> lastSyncedAt;
  std::optional<std::string> lastBuildStatus;
  std::optional<std::string> projectName;
  std::optional<std::string> projectNameMode;
  GeneratedModPayload mod;
  /// Each file's base: the digest (content_digest) of what the folder held at its path when the page last had
  /// it from this program, by path. Absent in a save that knows no bases, which writes every file as sent.
  std::optional<std::map<std::string, std::string>> fileBases;
  /// The files the user removed in the program, each with its base: removed from the folder only while it
  /// still holds that base.
  std::optional<std::map<std::string, std::string>> removedFiles;
  bool operator==(const DesktopProjectSavePayload&) const = default;
};

// What the folder holds at one path, as the page is told it: the content as a mod file carries it and its
// digest (the file's new base), both absent when the folder holds no file there.
struct DesktopFolderFile {
  std::string path;
  std::optional<std::string> content;
  std::optional<std::string> base;
  bool operator==(const DesktopFolderFile&) const = default;
};

// A file of the project that could not be read, and why.
struct DesktopUnreadableFile {
  std::string path;
  std::string reason;
  bool operator==(const DesktopUnreadableFile&) const = default;
};

// What an open, a save or a look at the folder tells the page of the folder beside the manifest: the base of
// every file of the mod as the folder now holds it, the files it must take from the folder (changed or
// removed there, not in the program), those changed in both places (the folder's side; nothing of them was
// written) and those that could not be read (never written over nor removed).
struct DesktopFolderReport {
  std::map<std::string, std::string> bases;
  std::vector<DesktopFolderFile> changes;
  std::vector<DesktopFolderFile> conflicts;
  std::vector<DesktopUnreadableFile> unreadable;
  bool operator==(const DesktopFolderReport&) const = default;
};

// A look at the folder: the files whose folder content differs from the bases given, and those the bases do
// not name. `paths`, when given, limits the look to those entries (a file, or a folder and what it holds).
struct DesktopProjectFolderChangesPayload {
  std::string path;
  std::map<std::string, std::string> fileBases;
  std::optional<std::vector<std::string>> paths;
  bool operator==(const DesktopProjectFolderChangesPayload&) const = default;
};

// The watch of the open project's folder: paths another program changed there, or `overflow` when the whole
// folder must be looked at again.
struct DesktopProjectFolderChangedEvent {
  std::string path;
  std::vector<std::string> paths;
  bool overflow = false;
  bool operator==(const DesktopProjectFolderChangedEvent&) const = default;
};

struct DesktopProjectOpenPayload {
  std::string path;
  bool operator==(const DesktopProjectOpenPayload&) const = default;
};

struct DesktopRevealPathPayload {
  std::string path;
  bool operator==(const DesktopRevealPathPayload&) const = default;
};

struct DesktopProjectSnapshotReadPayload {
  std::string path;
  std::string snapshotId;
  bool operator==(const DesktopProjectSnapshotReadPayload&) const = default;
};

// .velkor/project.json. `Mod` is the mod as kept: a save reads the manifest before it as an outline, whose
// mod has no file contents (ProjectManifestOutline).
template <class Mod>
struct BasicLocalProjectManifest {
  std::string id;
  std::string name;
  std::string modid;
  std::string description;
  std::string version;
  std::string loader;
  std::optional<std::string> prompt;
  std::string projectPath;
  std::optional<std::string> remoteProjectId;
  std::int64_t createdAt = 0;
  std::int64_t lastOpenedAt = 0;
  std::int64_t lastSavedAt = 0;
  std::optional<std::int64_t> lastSyncedAt;
  std::optional<std::string> lastBuildStatus;
  std::optional<std::string> projectNameMode;
  std::vector<std::string> managedFiles;  // absent when read → empty; null is refused
  Mod mod;
  bool operator==(const BasicLocalProjectManifest&) const = default;
};
using DesktopLocalProjectManifest = BasicLocalProjectManifest<GeneratedModPayload>;
using ProjectManifestOutline = BasicLocalProjectManifest<GeneratedModOutline>;
/// The manifest as project_create and project_save answer it: its mod without the files.
using WrittenProjectAnswer = BasicLocalProjectManifest<GeneratedModHeading>;

/// What project_create and project_save answer: the manifest without its mod's files, and the folder's report
/// when the save knew each file's base (its key left out otherwise).
struct DesktopSavedProjectAnswer : WrittenProjectAnswer {
  std::optional<DesktopFolderReport> folder;
  bool operator==(const DesktopSavedProjectAnswer&) const = default;
};

/// What an open and the adoption of a folder answer: the manifest as shown, the notice the page shows beside the
/// project (its key left out when there is none) and the folder's report.
struct DesktopOpenedProjectAnswer : DesktopLocalProjectManifest {
  std::optional<std::string> openNotice;
  DesktopFolderReport folder;
  bool operator==(const DesktopOpenedProjectAnswer&) const = default;
};

/// The same manifest with another mod in place of its own. (Every field is named: a field added to the
/// manifest does not compile here until it is carried over too.)
template <class ToMod, class FromMod>
BasicLocalProjectManifest<ToMod> with_mod(BasicLocalProjectManifest<FromMod>&& from, ToMod mod) {
  auto& [id, name, modid, description, version, loader, prompt, projectPath, remoteProjectId, createdAt, lastOpenedAt,
         lastSavedAt, lastSyncedAt, lastBuildStatus, projectNameMode, managedFiles, old_mod] = from;
  (void)old_mod;
  return {std::move(id),
          std::move(name),
          std::move(modid),
          std::move(description),
          std::move(version),
          std::move(loader),
          std::move(prompt),
          std::move(projectPath),
          std::move(remoteProjectId),
          createdAt,
          lastOpenedAt,
          lastSavedAt,
          lastSyncedAt,
          std::move(lastBuildStatus),
          std::move(projectNameMode),
          std::move(managedFiles),
          std::move(mod)};
}

/// A copy of the manifest with another mod in place of its own (named field by field, as with_mod).
template <class ToMod, class FromMod>
BasicLocalProjectManifest<ToMod> with_mod_copied(const BasicLocalProjectManifest<FromMod>& from, ToMod mod) {
  const auto& [id, name, modid, description, version, loader, prompt, projectPath, remoteProjectId, createdAt,
               lastOpenedAt, lastSavedAt, lastSyncedAt, lastBuildStatus, projectNameMode, managedFiles, old_mod] = from;
  (void)old_mod;
  return {id,           name,          modid,        description,     version,
          loader,       prompt,        projectPath,  remoteProjectId, createdAt,
          lastOpenedAt, lastSavedAt,   lastSyncedAt, lastBuildStatus, projectNameMode,
          managedFiles, std::move(mod)};
}

// .velkor/snapshots/<id>.json
struct DesktopLocalProjectSnapshot {
  std::string id;
  std::int64_t createdAt = 0;
  std::string version;
  std::string loader;
  std::string source;
  GeneratedModPayload mod;
  bool operator==(const DesktopLocalProjectSnapshot&) const = default;
};

// What the snapshot list shows of each snapshot: everything but its mod (project_read_snapshot reads one whole).
struct DesktopProjectSnapshotSummary {
  std::string id;
  std::int64_t createdAt = 0;
  std::string version;
  std::string loader;
  std::string source;
  bool operator==(const DesktopProjectSnapshotSummary&) const = default;
};

struct DesktopProjectSnapshotList {
  std::vector<DesktopProjectSnapshotSummary> snapshots;
  bool operator==(const DesktopProjectSnapshotList&) const = default;
};

struct DesktopLocalProjectSummary {
  std::string id;
  std::string name;
  std::string modid;
  std::string path;
  std::string version;
  std::string loader;
  std::int64_t lastOpenedAt = 0;
  std::int64_t lastSavedAt = 0;
  std::optional<std::string> remoteProjectId;
  bool operator==(const DesktopLocalProjectSummary&) const = default;
};

// projects/recent-projects.json
struct DesktopRecentProjectsStore {
  std::vector<DesktopLocalProjectSummary> recentProjects;
  std::vector<std::string> recentWorkspaces;
  bool operator==(const DesktopRecentProjectsStore&) const = default;
};

VELKOR_RECORD(DesktopProjectCreatePayload, VELKOR_FIELD(mode), VELKOR_FIELD(basePath), VELKOR_FIELD(folderName),
              VELKOR_FIELD(version), VELKOR_FIELD(loader), VELKOR_FIELD(prompt), VELKOR_FIELD(remoteProjectId),
              VELKOR_FIELD(projectName), VELKOR_FIELD(projectNameMode), VELKOR_FIELD(mod))
VELKOR_RECORD(DesktopProjectSavePayload, VELKOR_FIELD(path), VELKOR_FIELD(version), VELKOR_FIELD(loader),
              VELKOR_FIELD(prompt), VELKOR_FIELD(remoteProjectId), VELKOR_FIELD(lastSyncedAt),
              VELKOR_FIELD(lastBuildStatus), VELKOR_FIELD(projectName), VELKOR_FIELD(projectNameMode),
              VELKOR_FIELD(mod), VELKOR_DEFAULTED_FIELD(fileBases), VELKOR_DEFAULTED_FIELD(removedFiles))
VELKOR_RECORD(DesktopProjectAdoptPayload, VELKOR_FIELD(path), VELKOR_FIELD(version), VELKOR_FIELD(loader),
              VELKOR_FIELD(projectName), VELKOR_FIELD(projectNameMode))
VELKOR_RECORD(DesktopFolderFile, VELKOR_FIELD(path), VELKOR_FIELD(content), VELKOR_FIELD(base))
VELKOR_RECORD(DesktopUnreadableFile, VELKOR_FIELD(path), VELKOR_FIELD(reason))
VELKOR_RECORD(DesktopFolderReport, VELKOR_FIELD(bases), VELKOR_FIELD(changes), VELKOR_FIELD(conflicts),
              VELKOR_FIELD(unreadable))
VELKOR_RECORD(DesktopProjectFolderChangesPayload, VELKOR_FIELD(path), VELKOR_DEFAULTED_FIELD(fileBases),
              VELKOR_FIELD(paths))
VELKOR_RECORD(DesktopProjectFolderChangedEvent, VELKOR_FIELD(path), VELKOR_FIELD(paths), VELKOR_FIELD(overflow))
VELKOR_RECORD(DesktopProjectOpenPayload, VELKOR_FIELD(path))
VELKOR_RECORD(DesktopRevealPathPayload, VELKOR_FIELD(path))
VELKOR_RECORD(DesktopProjectSnapshotReadPayload, VELKOR_FIELD(path), VELKOR_FIELD(snapshotId))
#define VELKOR_MANIFEST_FIELDS                                                                                    \
  VELKOR_FIELD(id), VELKOR_FIELD(name), VELKOR_FIELD(modid), VELKOR_FIELD(description), VELKOR_FIELD(version),    \
      VELKOR_FIELD(loader), VELKOR_FIELD(prompt), VELKOR_FIELD(projectPath), VELKOR_FIELD(remoteProjectId),       \
      VELKOR_FIELD(createdAt), VELKOR_FIELD(lastOpenedAt), VELKOR_FIELD(lastSavedAt), VELKOR_FIELD(lastSyncedAt), \
      VELKOR_FIELD(lastBuildStatus), VELKOR_FIELD(projectNameMode), VELKOR_DEFAULTED_FIELD(managedFiles),         \
      VELKOR_FIELD(mod)
VELKOR_RECORD(DesktopLocalProjectManifest, VELKOR_MANIFEST_FIELDS)
VELKOR_RECORD_NAMED(ProjectManifestOutline, "DesktopLocalProjectManifest", VELKOR_MANIFEST_FIELDS)
VELKOR_RECORD_NAMED(WrittenProjectAnswer, "DesktopLocalProjectManifest", VELKOR_MANIFEST_FIELDS)
VELKOR_RECORD(DesktopSavedProjectAnswer, VELKOR_MANIFEST_FIELDS, VELKOR_OMITTED_FIELD(folder))
VELKOR_RECORD(DesktopOpenedProjectAnswer, VELKOR_MANIFEST_FIELDS, VELKOR_OMITTED_FIELD(openNotice),
              VELKOR_FIELD(folder))
VELKOR_RECORD(DesktopLocalProjectSnapshot, VELKOR_FIELD(id), VELKOR_FIELD(createdAt), VELKOR_FIELD(version),
              VELKOR_FIELD(loader), VELKOR_FIELD(source), VELKOR_FIELD(mod))
VELKOR_RECORD(DesktopProjectSnapshotSummary, VELKOR_FIELD(id), VELKOR_FIELD(createdAt), VELKOR_FIELD(version),
              VELKOR_FIELD(loader), VELKOR_FIELD(source))
VELKOR_RECORD(DesktopProjectSnapshotList, VELKOR_FIELD(snapshots))
VELKOR_RECORD(DesktopLocalProjectSummary, VELKOR_FIELD(id), VELKOR_FIELD(name), VELKOR_FIELD(modid), VELKOR_FIELD(path),
              VELKOR_FIELD(version), VELKOR_FIELD(loader), VELKOR_FIELD(lastOpenedAt), VELKOR_FIELD(lastSavedAt),
              VELKOR_FIELD(remoteProjectId))
VELKOR_RECORD(DesktopRecentProjectsStore, VELKOR_FIELD(recentProjects), VELKOR_FIELD(recentWorkspaces))

// Readers of the command payloads (the parsed `payload` argument); they throw Failure without position.
DesktopProjectCreatePayload desktop_project_create_payload_from_value(const json::Value& v);
DesktopProjectSavePayload desktop_project_save_payload_from_value(const json::Value& v);
DesktopProjectOpenPayload desktop_project_open_payload_from_value(const json::Value& v);
DesktopProjectFolderChangesPayload desktop_project_folder_changes_payload_from_value(const json::Value& v);
DesktopProjectAdoptPayload desktop_project_adopt_payload_from_value(const json::Value& v);
DesktopRevealPathPayload desktop_reveal_path_payload_from_value(const json::Value& v);
DesktopProjectSnapshotReadPayload desktop_project_snapshot_read_payload_from_value(const json::Value& v);

}  // namespace velkor::records
