#include "projects/manifest.h"

#include <cerrno>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/sha256.h"
#include "platform/system_error.h"
#include "projects/layout.h"
#include "projects/mod_file_rules.h"
#include "projects/mod_files.h"
#include "projects/snapshots.h"
#include "projects/staging.h"
#include "projects/stamped_memo.h"
#include "projects/text.h"
#include "records/codec.h"

namespace velkor::records {

// The note of the newest snapshot.
struct NewestSnapshotNote {
  std::string id;
  std::string digest;
  bool operator==(const NewestSnapshotNote&) const = default;
};
VELKOR_RECORD(NewestSnapshotNote, VELKOR_FIELD(id), VELKOR_FIELD(digest))

}  // namespace velkor::records

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

bool is_separator(char c) { return c == '/' || (fs::path::preferred_separator == '\\' && c == '\\'); }

}  // namespace

std::string normalize_project_name_mode(const std::optional<std::string>& mode) {
  if (mode && base::ascii_lower(base::trim_white_space(*mode)) == "independent") return "independent";
  return "linked";
}

bool is_workspace_mode(const std::optional<std::string>& mode) {
  return mode && base::ascii_lower(base::trim_white_space(*mode)) == "workspace";
}

std::string project_folder_slug(std::string_view name) {
  const std::string lowered = base::ascii_lower(base::trim_white_space(name));
  std::string slug;
  bool in_run = false;
  for (const char c : lowered) {
    const bool keep = base::ascii_is_lower(c) || base::ascii_is_digit(c);
    if (keep) {
      if (in_run && !slug.empty()) slug.push_back('-');
      slug.push_back(c);
      in_run = false;
    } else {
      in_run = true;
    }
  }
  // A run at the start or the end would only make a '-' to strip, so none is emitted there.
  if (slug.empty()) return std::string(kDefaultFolderName);
  return slug;
}

std::string join_for_platform(std::string_view base, std::string_view name, char separator) {
  std::string out(base);
  if (out.empty() || (out.back() != '\\' && out.back() != '/')) out.push_back(separator);
  out.append(name);
  return out;
}

std::string workspace_of(std::string_view project_folder, std::string_view slug) {
  std::string_view parent = project_folder.substr(0, project_folder.size() - slug.size());
  while (parent.size() > 1 && is_separator(parent.back())) parent.remove_suffix(1);
  return std::string(parent);
}

std::string checked_folder_text(std::string_view raw, std::string_view trimmed) {
  if (raw.find('\0') != std::string_view::npos) throw base::Failure("Caminho inseguro detectado: " + std::string(raw));
  const fs::path path = base::text_path(trimmed);
  if (path.is_absolute()) return std::string(trimmed);
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) throw base::Failure(ec.message());
  return base::path_text(absolute);
}

ProjectDestination resolve_project_destination(const records::DesktopProjectCreatePayload& payload) {
  const std::string_view trimmed = base::trim_white_space(payload.basePath);
  if (trimmed.empty()) throw base::Failure("Caminho de pasta vazio.");
  const std::string base_text = checked_folder_text(payload.basePath, trimmed);
  const std::string_view base = base_text;
  ProjectDestination destination;
  if (!is_workspace_mode(payload.mode)) {
    destination.folder = std::string(base);
    return destination;
  }
  std::string_view name = kDefaultFolderName;
  if (payload.folderName && !is_blank(*payload.folderName)) {
    name = *payload.folderName;
  } else if (payload.projectName && !is_blank(*payload.projectName)) {
    name = *payload.projectName;
  } else if (!is_blank(payload.mod.modid)) {
    name = payload.mod.modid;
  } else if (!is_blank(payload.mod.name)) {
    name = payload.mod.name;
  }
  destination.slug = project_folder_slug(name);
  destination.folder = join_for_platform(base, destination.slug, static_cast<char>(fs::path::preferred_separator));
  destination.workspace = true;
  destination.workspace_folder = std::string(base);
  return destination;
}

void check_project_destination(const fs::path& folder) {
  std::error_code ec;
  const fs::file_status st = fs::status(folder, ec);
  if (ec || !fs::exists(st)) return;
  if (!fs::is_directory(st)) throw base::Failure("Destino de projeto existe, mas não é uma pasta.");
  fs::directory_iterator it(folder, ec);
  if (ec) throw base::Failure(ec.message());
  if (it != fs::directory_iterator()) {
    throw base::Failure("A pasta escolhida não está vazia. Selecione uma pasta nova/vazia.");
  }
}

bool path_exists(const std::optional<fs::path>& path) {
  if (!path) return false;
  std::error_code ec;
  const fs::file_status st = fs::status(*path, ec);
  return !ec && fs::exists(st);
}

records::DesktopLocalProjectManifest new_project_manifest(std::string_view folder_text,
                                                          const records::DesktopProjectCreatePayload& payload) {
  const std::int64_t now = now_millis();
  records::DesktopLocalProjectManifest m;
  m.id = "project-" + platform::random_uuid();
  const auto project_name = trimmed_if_present(payload.projectName);
  m.name = project_name ? *project_name : std::string(base::trim_white_space(payload.mod.name));
  m.modid = std::string(base::trim_white_space(payload.mod.modid));
  m.description = std::string(base::trim_white_space(payload.mod.description));
  m.version = std::string(base::trim_white_space(payload.version));
  m.loader = std::string(base::trim_white_space(payload.loader));
  m.prompt = trimmed_if_present(payload.prompt);
  m.projectPath = std::string(folder_text);
  m.remoteProjectId = trimmed_if_present(payload.remoteProjectId);
  m.createdAt = m.lastOpenedAt = m.lastSavedAt = now;
  m.projectNameMode = normalize_project_name_mode(payload.projectNameMode);
  try {
    m.managedFiles = collect_managed_files(payload.mod.files);
  } catch (const base::Failure&) {
    m.managedFiles.clear();
  }
  m.mod = payload.mod;
  return m;
}

namespace {

// The manifests this program wrote, by file, each as its outline reads back: a save reads the manifest before
// it only when the file changed since.
StampedMemo<records::ProjectManifestOutline>& written_manifests() {
  static auto* memo = new StampedMemo<records::ProjectManifestOutline>();
  return *memo;
}

// The snapshot files this program wrote or checked, by file, with the digest of what each holds.
StampedMemo<std::string>& checked_snapshots() {
  static auto* memo = new StampedMemo<std::string>();
  return *memo;
}

records::ProjectManifestOutline outline_of(const records::DesktopLocalProjectManifest& m) {
  records::GeneratedModOutline mod{m.mod.name, m.mod.modid, m.mod.description, {}};
  mod.files.reserve(m.mod.files.size());
  for (const auto& file : m.mod.files) mod.files.push_back({file.path, {}});
  return records::with_mod_copied(m, std::move(mod));
}

// What reading a manifest settles besides the file's text: the folder it was read from, the name mode in its
// normal form, and a managed list when the file has none.
template <class Manifest>
Manifest settled(Manifest m, std::string_view folder_text) {
  m.projectPath = std::string(folder_text);
  m.projectNameMode = normalize_project_name_mode(m.projectNameMode);
  if (m.managedFiles.empty()) {
    try {
      m.managedFiles = collect_managed_files(m.mod.files);
    } catch (const base::Failure&) {
      m.managedFiles.clear();
    }
  }
  return m;
}

template <class Manifest>
Manifest read_manifest_as(std::string_view folder_text) {
  const fs::path file = layout::manifest_path(base::text_path(folder_text));
  std::string text;
  try {
    text = platform::read_file(file);
  } catch (const base::Failure&) {
    throw base::Failure("Projeto inválido. Não foi encontrado " + base::path_text(file) + ".");
  }
  if (!base::is_valid_utf8(text))
    throw base::Failure("Projeto inválido. Não foi encontrado " + base::path_text(file) + ".");
  Manifest m;
  try {
    m = records::from_json_text<Manifest>(text);
  } catch (const base::Failure& error) {
    throw base::Failure(std::string("project.json inválido: ") + error.what());
  }
  return settled(std::move(m), folder_text);
}

}  // namespace

records::DesktopLocalProjectManifest read_project_manifest(std::string_view folder_text) {
  return read_manifest_as<records::DesktopLocalProjectManifest>(folder_text);
}

records::ProjectManifestOutline read_project_manifest_outline(std::string_view folder_text) {
  const fs::path file = layout::manifest_path(base::text_path(folder_text));
  if (auto known = written_manifests().recall(file)) return settled(std::move(*known), folder_text);
  const std::optional<platform::FileStamp> before = platform::file_stamp(file);
  records::ProjectManifestOutline m = read_manifest_as<records::ProjectManifestOutline>(folder_text);
  written_manifests().remember_as(file, before, m);
  return m;
}

namespace {

// A record's text goes into its file as it is made, through the writer's one buffer.
class FileSink final : public json::Sink {
 public:
  explicit FileSink(platform::NewFile& file) : file_(file) {}
  void write(std::string_view bytes) override { file_.write(bytes); }

 private:
  platform::NewFile& file_;
};

template <class T>
void write_pretty_record(platform::NewFile& file, const T& record) {
  FileSink sink(file);
  records::write_pretty_json(sink, record);
}

}  // namespace

StagedManifest::StagedManifest(const fs::path& folder, const records::DesktopLocalProjectManifest& m)
    : folder_(folder), contained_(std::make_unique<ContainedFolder>(folder)) {
  if (!contained_->contains(layout::manifest_relative())) {
    throw base::Failure("Caminho inseguro detectado: " + base::path_text(layout::manifest_path(folder)));
  }
  staging_ = std::make_unique<StagingArea>(folder, *contained_);  // makes the metadata folder when it is missing
  staged_ =
      staging_->stage_written([&](platform::NewFile& file) { write_pretty_record(file, m); }, platform::Flush::Now);
  outline_ = outline_of(m);
}

StagedManifest::~StagedManifest() = default;

void StagedManifest::publish() {
  const fs::path manifest_file = layout::manifest_path(folder_);
  staging_->publish_replacing(staged_, manifest_file);
  written_manifests().remember(manifest_file, std::move(outline_));
  const fs::path sync_file = layout::sync_file_path(folder_);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(sync_file, ec))) {
    // Whole or not at all, and never over a sync file that appeared meanwhile.
    staging_->publish_if_absent(staging_->stage(kSyncFileText, platform::Flush::Now), sync_file);
  }
  platform::flush_folder(layout::meta_folder(folder_));
}

void write_project_manifest(const fs::path& folder, const records::DesktopLocalProjectManifest& m) {
  StagedManifest(folder, m).publish();
}

StagedSnapshot::StagedSnapshot(const fs::path& folder, const records::DesktopLocalProjectManifest& m,
                               std::string_view source, std::optional<std::string> digest)
    : folder_(folder),
      contained_(std::make_unique<ContainedFolder>(folder)),
      id_("snapshot-" + platform::random_uuid()),
      name_(layout::snapshot_file_name(id_)),
      file_(layout::snapshots_folder(folder) / name_) {
  if (!contained_->contains(layout::snapshot_relative(name_))) {
    throw base::Failure("Caminho inseguro detectado: " + base::path_text(file_));
  }
  const std::int64_t created_at = now_millis();
  staging_ = std::make_unique<StagingArea>(folder, *contained_);
  // The record DesktopLocalProjectSnapshot, written field by field so that the mod is written from the
  // manifest rather than from a copy of it.
  const auto fill = [&](platform::NewFile& out) {
    FileSink sink(out);
    json::Writer w(sink, true);
    w.object_begin();
    w.member("id", true);
    w.string(id_);
    w.member("createdAt", false);
    w.integer(created_at);
    w.member("version", false);
    w.string(m.version);
    w.member("loader", false);
    w.string(m.loader);
    w.member("source", false);
    w.string(source);
    w.member("mod", false);
    records::Codec<records::GeneratedModPayload>::write(w, m.mod);
    w.object_end(false);
    w.finish();
  };
  staged_ = staging_->stage_written(fill, platform::Flush::Now);
  digest_ = digest ? std::move(*digest) : snapshot_digest(m);
}

StagedSnapshot::~StagedSnapshot() = default;

std::string StagedSnapshot::publish() {
  // Snapshots are never replaced: the rename refuses a name that is taken.
  if (!staging_->publish_if_absent(staged_, file_)) throw base::Failure(platform::system_error_text(EEXIST));
  platform::flush_folder(layout::snapshots_folder(folder_));
  checked_snapshots().remember(file_, digest_);
  try {
    StagingArea note(folder_, *contained_);
    note.publish_replacing(
        note.stage(records::to_compact_json(records::NewestSnapshotNote{id_, digest_}), platform::Flush::Now),
        layout::newest_snapshot_path(folder_));
  } catch (const base::Failure&) {
    // Without the note the next save of the same mod writes a snapshot of its own.
  }
  prune_snapshots(folder_, kMaxListedSnapshots, kMaxSnapshotBytes, name_);
  return id_;
}

std::string write_project_snapshot(const fs::path& folder, const records::DesktopLocalProjectManifest& m,
                                   std::string_view source, std::optional<std::string> digest) {
  return StagedSnapshot(folder, m, source, std::move(digest)).publish();
}

namespace {

class DigestSink final : public json::Sink {
 public:
  void write(std::string_view bytes) override { hasher.update(bytes); }
  platform::Sha256 hasher;
};

}  // namespace

namespace {

std::string digest_of(std::string_view version, std::string_view loader, const records::GeneratedModPayload& mod) {
  DigestSink sink;
  json::Writer w(sink, false);
  w.object_begin();
  w.member("version", true);
  w.string(version);
  w.member("loader", false);
  w.string(loader);
  w.member("mod", false);
  records::Codec<records::GeneratedModPayload>::write(w, mod);
  w.object_end(false);
  w.finish();
  return sink.hasher.finish_hex();
}

}  // namespace

std::string snapshot_digest(const records::DesktopLocalProjectManifest& m) {
  return digest_of(m.version, m.loader, m.mod);
}

std::string snapshot_digest(const records::DesktopLocalProjectSnapshot& s) {
  return digest_of(s.version, s.loader, s.mod);
}

std::optional<records::DesktopLocalProjectSnapshot> read_checked_snapshot(const fs::path& folder, std::string_view id,
                                                                          std::string_view digest) {
  try {
    const std::string name = layout::snapshot_file_name(id);
    if (id.empty() || digest.empty() || check_relative_path(name).path != name || name.find('/') != std::string::npos) {
      return std::nullopt;
    }
    const fs::path file = layout::snapshots_folder(folder) / name;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
    if (!ContainedFolder(folder).contains(layout::snapshot_relative(name))) return std::nullopt;
    const std::string text = platform::read_file(file);
    if (!base::is_valid_utf8(text)) return std::nullopt;
    auto snapshot = records::from_json_text<records::DesktopLocalProjectSnapshot>(text);
    if (snapshot.id != id || snapshot_digest(snapshot) != digest) return std::nullopt;
    return snapshot;
  } catch (const base::Failure&) {
    return std::nullopt;
  }
}

std::optional<std::string> newest_snapshot_equal_to(const fs::path& folder, const records::DesktopLocalProjectManifest&,
                                                    const std::string& digest) {
  try {
    const fs::path note_file = layout::newest_snapshot_path(folder);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(note_file, ec))) return std::nullopt;
    const auto note = records::from_json_text<records::NewestSnapshotNote>(platform::read_file(note_file));
    if (note.digest != digest || note.id.empty()) return std::nullopt;
    // A snapshot this program wrote or checked, unchanged since, holds what it held then; any other is read.
    const std::string name = layout::snapshot_file_name(note.id);
    const fs::path file = layout::snapshots_folder(folder) / name;
    if (check_relative_path(name).path == name && name.find('/') == std::string::npos &&
        checked_snapshots().recall(file) == note.digest &&
        ContainedFolder(folder).contains(layout::snapshot_relative(name))) {
      return note.id;
    }
    const std::optional<platform::FileStamp> before = platform::file_stamp(file);
    if (!read_checked_snapshot(folder, note.id, note.digest)) return std::nullopt;
    checked_snapshots().remember_as(file, before, note.digest);
    return note.id;
  } catch (const base::Failure&) {
    return std::nullopt;
  }
}

}  // namespace velkor::projects
