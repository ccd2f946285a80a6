#include "projects/snapshots.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "base/failure.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/folder_handle.h"
#include "projects/layout.h"
#include "projects/mod_files.h"
#include "records/codec.h"
#include "records/json_reader.h"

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
    return std::pair{text.size(), records::DesktopProjectSnapshotSummary{
                                      std::move(shape.id), shape.createdAt, std::move(shape.version),
                                      std::move(shape.loader), std::move(shape.source)}};
  } catch (const base::Failure&) {
    return std::nullopt;
  }
}

// The `createdAt` of a snapshot file read from its head, where this program writes it (second, after the
// id); from the whole file when the head does not hold it.
std::optional<std::int64_t> created_at_of(const fs::path& file) {
  std::string head(4096, '\0');
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
  }
  try {
    json::TextReader r(head);
    if (r.peek() != '{') return std::nullopt;
    r.enter();
    bool first = true;
    while (r.next_key(first)) {
      const bool wanted = r.read_key() == "createdAt";
      r.expect_colon();
      if (!wanted) {
        r.skip_value();
        continue;
      }
      const int next = r.peek();
      if (next != '-' && (next < '0' || next > '9')) return std::nullopt;
      const json::Number n = r.read_number();
      if (n.kind == json::Number::Kind::I64) return n.i;
      if (n.kind == json::Number::Kind::U64 && n.u <= static_cast<std::uint64_t>(INT64_MAX)) {
        return static_cast<std::int64_t>(n.u);
      }
      return std::nullopt;
    }
    return std::nullopt;
  } catch (const base::Failure&) {
    // The head ends before `createdAt`: the file is read whole.
  }
  if (auto checked = check_snapshot(file)) return checked->second.createdAt;
  return std::nullopt;
}

}  // namespace

void prune_snapshots(const fs::path& project_folder, std::size_t keep, std::uint64_t max_bytes,
                     std::string_view spare) noexcept {
  try {
    const fs::path snapshots = layout::snapshots_folder(project_folder);
    struct Named {
      std::string name;
      std::uint64_t size = 0;
    };
    std::vector<Named> names;
    std::uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(snapshots, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const fs::path& entry = it->path();
      if (entry.extension() != layout::kSnapshotExtension || entry.stem().empty()) continue;
      std::error_code entry_ec;
      if (!fs::is_regular_file(it->symlink_status(entry_ec)) || entry_ec) continue;
      const std::uint64_t size = it->file_size(entry_ec);
      if (entry_ec) continue;
      names.push_back({entry.filename().string(), size});
      total += size;
    }
    if (names.size() <= keep && total <= max_bytes) return;
    const auto spared = std::find_if(names.begin(), names.end(), [&](const Named& n) { return n.name == spare; });
    // What is left for the others once the spared one is kept.
    std::size_t room = keep;
    std::uint64_t budget = max_bytes;
    if (spared != names.end()) {
      room = keep > 0 ? keep - 1 : 0;
      budget = max_bytes > spared->size ? max_bytes - spared->size : 0;
    }
    struct Dated {
      std::int64_t created_at;
      std::string name;
      std::uint64_t size;
    };
    std::vector<Dated> dated;
    for (Named& named : names) {
      if (named.name == spare) continue;
      if (auto created_at = created_at_of(snapshots / named.name)) {
        dated.push_back({*created_at, std::move(named.name), named.size});
      }
    }
    // Newest first; equal times by name, so that which one goes does not depend on the listing's order.
    std::sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
      return a.created_at != b.created_at ? a.created_at > b.created_at : a.name < b.name;
    });
    // The newest that fit are kept, and everything older than the first that does not goes.
    std::size_t kept = 0;
    std::uint64_t used = 0;
    for (; kept < dated.size(); ++kept) {
      const bool newest = kept == 0 && spared == names.end();
      if (!newest && (kept >= room || used + dated[kept].size > budget)) break;
      used += dated[kept].size;
    }
    if (kept == dated.size()) return;
    const platform::FolderHandle top = platform::FolderHandle::open_root(project_folder);
    const platform::FolderHandle folder =
        top.open_folder(std::string(layout::kMetaFolder) + "/" + std::string(layout::kSnapshotsFolder), false);
    for (std::size_t i = kept; i < dated.size(); ++i) {
      try {
        folder.remove_file(dated[i].name);
      } catch (const base::Failure&) {
      }
    }
  } catch (...) {
  }
}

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
