#include "projects/save_plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/failure.h"
#include "projects/mod_file_rules.h"

namespace velkor::projects {

std::map<std::string, std::string> normalised_keys(const std::map<std::string, std::string>& by_path) {
  std::map<std::string, std::string> out;
  for (const auto& [path, value] : by_path) {
    PathCheck check = check_relative_path(path);
    if (check.ok()) out.insert_or_assign(std::move(check.path), value);
  }
  return out;
}

namespace {

// The digest of the bytes a sent content writes, without copying a text.
std::string sent_digest(const std::string& path, const std::string& content) {
  if (travels_as_base64(path, content)) return content_digest(file_bytes(path, content));
  return content_digest(content);
}

// The folder's side of a file, for the page: its content as a mod file carries it and its digest; both absent
// when the folder holds nothing there.
records::DesktopFolderFile folder_side(FolderLook& look, const std::string& path, FolderEntry entry) {
  records::DesktopFolderFile side{path, std::nullopt, std::nullopt};
  if (entry.kind != FolderEntry::Kind::File) return side;
  if (!entry.bytes) entry = look.look(path, true);
  if (entry.kind != FolderEntry::Kind::File || !entry.bytes) return side;
  side.base = entry.digest;
  side.content = file_content(path, std::move(*entry.bytes));
  return side;
}

}  // namespace

SavePlan plan_save(FolderLook& look, std::vector<records::ModFilePayload>&& sent,
                   const std::map<std::string, std::string>& given_bases,
                   const std::map<std::string, std::string>& given_removed, const std::vector<std::string>& previous) {
  const std::map<std::string, std::string> bases = normalised_keys(given_bases);
  SavePlan plan;

  // Every path is checked first, so a refused one changes nothing; a place named twice keeps its last file.
  std::vector<std::string> paths;
  paths.reserve(sent.size());
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    paths.push_back(sanitize_relative_path(sent[i].path));
    last.insert_or_assign(paths.back(), i);
  }

  std::unordered_set<std::string> named;
  plan.files.reserve(sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const std::string& path = paths[i];
    if (last.at(path) != i) continue;
    named.insert(path);
    records::ModFilePayload& file = sent[i];
    const std::string digest = sent_digest(path, file.content);
    const auto based = bases.find(path);
    const std::string* base = based == bases.end() ? nullptr : &based->second;
    FolderEntry entry = look.look(path, false);

    if (entry.kind == FolderEntry::Kind::Unreadable) {
      // Neither written over nor taken in: the page keeps its copy, and the folder its file.
      plan.report.unreadable.push_back({path, entry.reason});
      plan.untouched.push_back(path);
      continue;
    }
    const bool present = entry.kind == FolderEntry::Kind::File;
    const bool changed_here = base == nullptr || *base != digest;
    const bool folder_holds_base = base != nullptr ? present && entry.digest == *base : !present;
    if (present && entry.digest == digest) {
      // The folder already holds what the page has.
      plan.report.bases.emplace(path, digest);
      plan.files.push_back({path, std::move(file.content)});
      continue;
    }
    if (changed_here && folder_holds_base) {
      plan.report.bases.emplace(path, digest);
      plan.writes.push_back(plan.files.size());
      plan.write_digests.push_back(digest);
      plan.files.push_back({path, std::move(file.content)});
      continue;
    }
    records::DesktopFolderFile side = folder_side(look, path, std::move(entry));
    if (side.content) plan.files.push_back({path, *side.content});
    if (!changed_here) {
      // Changed (or removed) in the folder only: the folder's.
      if (side.base) plan.report.bases.emplace(path, *side.base);
      plan.report.changes.push_back(std::move(side));
    } else {
      plan.report.conflicts.push_back(std::move(side));
    }
  }

  for (const auto& [path, base] : normalised_keys(given_removed)) {
    if (named.contains(path)) continue;  // still in the mod
    named.insert(path);
    FolderEntry entry = look.look(path, false);
    switch (entry.kind) {
      case FolderEntry::Kind::Absent:
        break;
      case FolderEntry::Kind::Unreadable:
        plan.report.unreadable.push_back({path, entry.reason});
        plan.untouched.push_back(path);
        break;
      case FolderEntry::Kind::File:
        if (entry.digest == base) {
          plan.removals.push_back(path);
        } else {
          // Removed here, changed there: nothing is removed until the user chooses.
          records::DesktopFolderFile side = folder_side(look, path, std::move(entry));
          if (side.content) plan.files.push_back({path, *side.content});
          plan.report.conflicts.push_back(std::move(side));
        }
        break;
    }
  }

  // What the manifest managed and the page did not name stays the project's while the folder holds it.
  for (const std::string& entry : previous) {
    const PathCheck check = check_relative_path(entry);
    if (!check.ok() || named.contains(check.path)) continue;
    named.insert(check.path);
    if (look.look(check.path, false).kind != FolderEntry::Kind::Absent) plan.untouched.push_back(check.path);
  }
  std::sort(plan.untouched.begin(), plan.untouched.end());
  return plan;
}

}  // namespace velkor::projects
