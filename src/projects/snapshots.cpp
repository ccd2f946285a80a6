#include "projects/snapshots.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "base/failure.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "projects/layout.h"
#include "projects/mod_files.h"
#include "records/codec.h"

namespace velkor::records {

// The shape of DesktopLocalProjectSnapshot for checking only: the same keys, order, kinds and required keys,
// read by the same reader, but every text of the mod is checked and dropped (UnkeptString). A file is accepted here
// exactly when from_json_text<DesktopLocalProjectSnapshot> accepts it.

struct ModFileShape {
  UnkeptString path;
  UnkeptString content;
};
struct ModShape {
  UnkeptString name;
  UnkeptString modid;
  UnkeptString description;
  std::vector<ModFileShape> files;
};
struct SnapshotShape {
  std::string id;
  std::int64_t createdAt = 0;
  std::string version;
  std::string loader;
  std::string source;
  ModShape mod;
};

VELKOR_RECORD(ModFileShape, VELKOR_FIELD(path), VELKOR_FIELD(content))
VELKOR_RECORD(ModShape, VELKOR_FIELD(name), VELKOR_FIELD(modid), VELKOR_FIELD(description), VELKOR_FIELD(files))
VELKOR_RECORD(SnapshotShape, VELKOR_FIELD(id), VELKOR_FIELD(createdAt), VELKOR_FIELD(version), VELKOR_FIELD(loader),
              VELKOR_FIELD(source), VELKOR_FIELD(mod))

}  // namespace velkor::records

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

struct Candidate {
  std::int64_t created_at;
  ListedSnapshot listed;
};

// The file's length and the snapshot without its mod, when the file reads as a snapshot.
std::optional<std::pair<std::size_t, records::DesktopProjectSnapshotSummary>> check_snapshot(const fs::path& file) {
  try {
    const std::string text = platform::read_file(file);
    if (!base::is_valid_utf8(text)) return std::nullopt;
    auto shape = records::from_json_text<records::SnapshotShape>(text);
    return std::pair{text.size(),
                     records::DesktopProjectSnapshotSummary{std::move(shape.id), shape.createdAt, std::move(shape.version),
                                                            std::move(shape.loader), std::move(shape.source)}};
  } catch (const base::Failure&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<ListedSnapshot> newest_snapshot_files(const fs::path& project_folder, std::size_t limit) {
  const fs::path snapshots = layout::snapshots_folder(project_folder);
  std::error_code ec;
  if (const fs::file_status st = fs::status(snapshots, ec); ec || !fs::exists(st)) return {};
  ec.clear();
  fs::directory_iterator it(snapshots, ec);
  if (ec) throw base::Failure(ec.message());
  std::optional<ContainedFolder> contained;
  try {
    contained.emplace(project_folder);
  } catch (const base::Failure&) {
  }
  std::vector<Candidate> found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& entry = it->path();
    if (entry.extension() != layout::kSnapshotExtension || entry.stem().empty()) continue;
    std::error_code entry_ec;
    if (!fs::is_regular_file(fs::status(entry, entry_ec)) || entry_ec) continue;
    const std::string relative = layout::snapshot_relative(entry.filename().string());
    if (!contained || !contained->contains(relative)) continue;
    if (auto checked = check_snapshot(entry)) {
      const std::int64_t created_at = checked->second.createdAt;
      found.push_back({created_at, {entry, checked->first, std::move(checked->second)}});
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Candidate& a, const Candidate& b) { return a.created_at > b.created_at; });
  if (found.size() > limit) found.resize(limit);
  std::vector<ListedSnapshot> files;
  files.reserve(found.size());
  for (Candidate& candidate : found) files.push_back(std::move(candidate.listed));
  return files;
}

}  // namespace velkor::projects
