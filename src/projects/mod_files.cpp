#include "projects/mod_files.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "base/ascii.h"
#include "base/base64.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/folder_handle.h"
#include "platform/system_error.h"
#include "projects/layout.h"
#include "projects/staging.h"

namespace velkor::projects {
namespace fs = std::filesystem;

namespace {

// The components of a normalised relative path that name something: empty and "." parts dropped.
std::vector<std::string_view> named_components(std::string_view relative) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// True when `inner` is `outer` or lies below it, compared component by component.
bool is_within(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator of `outer`
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

template <class File>
std::vector<std::string> managed_paths(const std::vector<File>& files) {
  std::vector<std::string> list;
  list.reserve(files.size());
  for (const auto& file : files) list.push_back(sanitize_relative_path(file.path));
  // Sorting bytes as unsigned values is what std::string's ordering does.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}
}  // namespace

std::vector<std::string> collect_managed_files(const std::vector<records::ModFilePayload>& files) {
  return managed_paths(files);
}

std::vector<std::string> collect_managed_files(const std::vector<records::ModFileOutline>& files) {
  return managed_paths(files);
}

ContainedFolder::ContainedFolder(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  resolved_ = fs::canonical(root_, ec);
  if (ec) throw base::Failure(ec.message());
}

std::optional<ContainedFolder::LinkOut> ContainedFolder::link_out(std::string_view relative) const {
  const std::vector<std::string_view> parts = named_components(relative);
  fs::path at = resolved_;
  std::string prefix;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (!prefix.empty()) prefix.push_back('/');
    prefix.append(parts[i]);
    if (!last) {
      if (auto known = known_folders_.find(prefix); known != known_folders_.end()) {
        at = known->second;
        continue;
      }
    }
    fs::path next = at / fs::path(std::string(parts[i]));
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(next, ec);
    if (ec || !fs::exists(st)) return std::nullopt;  // the rest is created below `at`, which is inside
    if (fs::is_symlink(st)) {
      next = fs::canonical(next, ec);
      if (ec) return LinkOut{prefix, true, last};
      if (!is_within(next, resolved_)) return LinkOut{prefix, false, last};
    }
    if (!last) known_folders_.emplace(prefix, next);
    at = std::move(next);
  }
  return std::nullopt;
}

std::string link_out_refusal(std::string_view path, const ContainedFolder::LinkOut& link) {
  const std::string_view leads = link.broken ? "é um link que não leva a nada dentro da pasta do projeto"
                                             : "é um link que leva para fora da pasta do projeto";
  std::string text = "Não foi possível salvar ";
  text.append(path).append(": ");
  if (link.is_place) {
    text.append("o arquivo ").append(leads).append(". Substitua o link por um arquivo comum ou remova-o.");
  } else {
    text.append("a pasta ").append(link.link).append(" ").append(leads);
    text.append(". Substitua o link por uma pasta comum ou remova-o.");
  }
  return text;
}

void prune_empty_dirs(const fs::path& root, std::string_view relative) {
  const std::vector<std::string_view> parts = named_components(relative);
  for (std::size_t depth = parts.size(); depth-- > 1;) {
    fs::path folder = root;
    for (std::size_t i = 0; i < depth; ++i) folder /= fs::path(std::string(parts[i]));
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec || !fs::is_directory(st)) return;
    fs::directory_iterator it(folder, ec);
    if (ec || it != fs::directory_iterator()) return;
    try {
      platform::remove_empty_folder(folder);
    } catch (const base::Failure&) {
      return;
    }
  }
}

namespace {

// The named components joined by '/': the key one place has, however many "." and empty parts spell it.
std::string place_key(std::string_view relative, bool fold_case) {
  std::string key;
  for (const std::string_view part : named_components(relative)) {
    if (!key.empty()) key.push_back('/');
    key.append(part);
  }
  return fold_case ? base::ascii_lower(key) : key;
}

// Whether names in `root` differ only in letter case name one file there (the metadata folder, when it
// exists, answers for the whole folder).
bool folds_case(const fs::path& root) { return platform::folds_case(root, layout::kMetaFolder); }

[[noreturn]] void refuse(int code) { throw base::Failure(platform::system_error_text(code)); }

// The folder part of a normalised relative path, its named components joined by '/' ("" for the top), and its
// last component.
std::string parent_of(std::string_view relative) {
  const std::vector<std::string_view> parts = named_components(relative);
  std::string parent;
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    if (k) parent.push_back('/');
    parent.append(parts[k]);
  }
  return parent;
}
// The folder `parent` below `top` as it is now, opened without creating anything and kept in `held` for the
// other files there; null when it cannot be opened so (missing, a file, or a link on the way).
const platform::FolderHandle* held_folder(std::unordered_map<std::string, std::optional<platform::FolderHandle>>& held,
                                          const platform::FolderHandle& top, std::string parent) {
  auto at = held.find(parent);
  if (at == held.end()) {
    std::optional<platform::FolderHandle> handle;
    try {
      handle.emplace(top.open_folder(parent, false));
    } catch (const base::Failure&) {
    }
    at = held.emplace(std::move(parent), std::move(handle)).first;
  }
  return at->second ? &*at->second : nullptr;
}

std::string leaf_name(std::string_view relative) {
  const std::vector<std::string_view> parts = named_components(relative);
  return parts.empty() ? std::string() : std::string(parts.back());
}

// A version-control or Gradle store (at any depth): its files are a tool's objects, not the mod's, mostly without
// a file-name ending that marks them binary, so taken into the mod they would come back from the next save as
// lossy text and break the repository or cache they belong to.
bool is_tool_store_folder(std::string_view name) {
  return name == ".git" || name == ".hg" || name == ".svn" || name == ".gradle";
}

}  // namespace

StagedModFiles::StagedModFiles(const fs::path& root, const std::vector<records::ModFilePayload>& files,
                               const std::vector<std::string>& removable)
    : root_(root), managed_(collect_managed_files(files)) {
  const ContainedFolder folder(root);
  given_.reserve(files.size());
  paths_.reserve(files.size());
  for (const auto& file : files) {
    given_.push_back(file.path);
    paths_.push_back(sanitize_relative_path(file.path));
  }
  // Every place is reached from the project folder's own handle, one component at a time, so a folder
  // swapped for a link after the checks is refused, not written through.
  top_.emplace(platform::FolderHandle::open_root(root));
  try {
    const bool fold = folds_case(root);
    // A place the mod names twice gets its last file, so only a place named once may be left as it is.
    std::unordered_set<std::string> named_once, named_again;
    for (const std::string& path : paths_) {
      std::string key = place_key(path, fold);
      if (!named_once.insert(key).second) named_again.insert(std::move(key));
    }
    // In file order, each file's location is checked, then its bytes (a Base64 content decoded into one
    // buffer that every file reuses) are written whole under a temporary name, unless its place already holds
    // exactly those bytes: the first fault in the mod's order is the one reported, and the decoded mod is
    // never held in memory.
    std::string bytes;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (const auto link = folder.link_out(paths_[i])) throw base::Failure(link_out_refusal(given_[i], *link));
      const std::string_view content = files[i].content;
      std::string_view written = content;
      if (travels_as_base64(paths_[i], content)) {
        binary_content::decode_into(content, bytes, given_[i]);
        written = bytes;
      }
      if (!meta_) {
        had_meta_ = top_->kind(layout::kMetaFolder) != platform::EntryKind::None;
        try {
          meta_.emplace(top_->open_folder(layout::kMetaFolder, true));
        } catch (const platform::FileError& error) {
          if (platform::is_refused_link(error)) {
            throw base::Failure("Caminho inseguro detectado: " + base::path_text(layout::meta_folder(root)));
          }
          throw;
        }
      }
      // A replaced file keeps its execute permission; a new one has it when it is a script.
      std::error_code ec;
      const fs::file_status st = fs::symlink_status(root / fs::path(paths_[i]), ec);
      const bool executable = !ec && fs::is_regular_file(st)
                                  ? (st.permissions() & fs::perms::owner_exec) != fs::perms::none
                                  : is_script(paths_[i], written);
      // A regular file that holds exactly these bytes stays: writing it again would change nothing in it, and
      // each replaced file costs a write, a rename and the old file's removal.
      if (!ec && fs::is_regular_file(st) && !named_again.contains(place_key(paths_[i], fold))) {
        if (const platform::FolderHandle* parent = existing_parent(paths_[i]);
            parent != nullptr && parent->holds_exactly(leaf_name(paths_[i]), written)) {
          staged_.emplace_back();
          executable_.push_back(executable);
          continue;
        }
      }
      staged_.push_back(temporary_name());
      executable_.push_back(executable);
      ++staged_count_;
      try {
        meta_->write_new_file(staged_.back(), written, executable);
      } catch (...) {
        staged_.pop_back();  // nothing of that name remains
        executable_.pop_back();
        throw;
      }
    }

    // What the file system would refuse midway: names too long, a file where another file needs a folder, a
    // folder where a file goes. Checked here so that a refused save changes nothing.
    const platform::NameLimits limits = top_->name_limits();
    const std::size_t root_length = base::path_text(root).size();
    std::unordered_set<std::string> file_keys;
    for (const std::string& path : managed_) file_keys.insert(place_key(path, fold));
    std::unordered_set<std::string> removable_keys;
    for (const std::string& entry : removable) {
      const PathCheck check = check_relative_path(entry);
      if (check.ok()) removable_keys.insert(place_key(check.path, fold));
    }
    std::unordered_set<std::string> checked_folders;
    for (const std::string& path : managed_) {
      const std::vector<std::string_view> parts = named_components(path);
      if (parts.empty()) refuse(EISDIR);
      std::size_t total = root_length;
      for (const std::string_view part : parts) {
        if (platform::name_length(part) > limits.name_bytes) refuse(ENAMETOOLONG);
        total += 1 + platform::name_length(part);
      }
      if (total + 1 > limits.path_bytes) refuse(ENAMETOOLONG);
      std::string prefix;
      bool beyond_disk = false;  // the rest of the way does not exist yet
      for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!prefix.empty()) prefix.push_back('/');
        prefix.append(parts[i]);
        const std::string key = fold ? base::ascii_lower(prefix) : prefix;
        if (file_keys.contains(key)) refuse(ENOTDIR);  // the mod names this folder as one of its files
        if (beyond_disk || !checked_folders.insert(key).second) continue;
        std::error_code ec;
        const fs::file_status st = fs::status(root / fs::path(prefix), ec);
        if (ec || !fs::exists(st)) {
          beyond_disk = true;
        } else if (!fs::is_directory(st)) {
          if (!removable_keys.contains(key)) refuse(ENOTDIR);
          beyond_disk = true;  // a stale file of the save, removed before the writes
        }
      }
      if (!beyond_disk) {
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(root / fs::path(path), ec))) refuse(EISDIR);
      }
    }
    // One flush for the batch: what is renamed into place later is whole on disk.
    if (meta_ && staged_count_ > 0) meta_->flush();
  } catch (...) {
    clean_up();
    throw;
  }
}

StagedModFiles::~StagedModFiles() { clean_up(); }

const platform::FolderHandle* StagedModFiles::existing_parent(std::string_view relative) {
  return held_folder(existing_, *top_, parent_of(relative));
}

void StagedModFiles::clean_up() noexcept {
  if (meta_) {
    for (std::size_t i = published_; i < staged_.size(); ++i) {
      if (staged_[i].empty()) continue;  // a file left as it was
      try {
        meta_->remove_file(staged_[i]);
      } catch (...) {
      }
    }
  }
  staged_.clear();
  staged_count_ = 0;
  published_ = 0;
  existing_.clear();
  meta_.reset();  // a held folder cannot be removed on Windows
  if (!had_meta_ && top_) top_->remove_empty_folder(layout::kMetaFolder);
  had_meta_ = true;
}

WrittenMod StagedModFiles::publish() {
  WrittenMod result;
  result.managed = managed_;
  if (staged_.empty()) return result;
  const auto unsafe = [&](std::size_t i) { return base::Failure("Caminho inseguro detectado: " + given_[i]); };
  std::unordered_map<std::string, platform::FolderHandle> folders;
  result.written.reserve(staged_.size());
  std::size_t renamed = 0;
  for (; published_ < staged_.size(); ++published_) {
    const std::size_t i = published_;
    const std::string parent_key = parent_of(paths_[i]);
    const std::string name = leaf_name(paths_[i]);
    if (staged_[i].empty()) {
      // Left as it was: the file in place is this one.
      if (const platform::FolderHandle* parent = existing_parent(paths_[i])) {
        if (auto identity = parent->identity(name)) result.written.push_back(*identity);
      }
      continue;
    }
    auto at = folders.find(parent_key);
    if (at == folders.end()) {
      try {
        at = folders.emplace(parent_key, top_->open_folder(parent_key, true)).first;
      } catch (const platform::FileError& error) {
        if (platform::is_refused_link(error)) throw unsafe(i);
        throw;
      }
    }
    ++renamed;
    try {
      meta_->move_replacing(staged_[i], at->second, name);
    } catch (const platform::FileError& error) {
      if (error.code() != EXDEV) throw;
      // The place lies on another file system (a mount inside the folder): the staged bytes are staged again
      // beside it, where the rename is possible.
      const std::string beside = temporary_name();
      at->second.write_new_file(beside, meta_->read_regular_file(staged_[i]).value_or(std::string()), executable_[i]);
      try {
        at->second.move_replacing(beside, at->second, name);
      } catch (...) {
        try {
          at->second.remove_file(beside);
        } catch (const base::Failure&) {
        }
        throw;
      }
      meta_->remove_file(staged_[i]);
    }
    if (auto identity = at->second.identity(name)) result.written.push_back(*identity);
  }
  // One more barrier makes the renames themselves durable, in whatever folders they took place.
  if (renamed > 0) top_->flush();
  clean_up();
  return result;
}

std::vector<std::string> check_mod_files(const fs::path& root, const std::vector<records::ModFilePayload>& files,
                                         const std::vector<std::string>& removable) {
  return StagedModFiles(root, files, removable).managed();
}

WrittenMod write_mod_files(const fs::path& root, const std::vector<records::ModFilePayload>& files,
                           const std::vector<std::string>& removable) {
  return StagedModFiles(root, files, removable).publish();
}

void remove_stale_files(const fs::path& root, const std::vector<std::string>& previous, const WrittenMod& written) {
  std::optional<platform::FolderHandle> top;
  try {
    top.emplace(platform::FolderHandle::open_root(root));
  } catch (const base::Failure&) {
    return;  // nothing can be reached inside, so nothing is deleted
  }
  for (const std::string& entry : previous) {
    const PathCheck check = check_relative_path(entry);
    if (!check.ok()) continue;
    if (std::binary_search(written.managed.begin(), written.managed.end(), check.path)) continue;
    const std::vector<std::string_view> parts = named_components(check.path);
    if (parts.empty()) continue;
    // The folders on the way are reached from the project's handle (links that lead out refused), and the
    // entry itself is removed there: a link is removed as a link, never followed.
    std::vector<platform::FolderHandle> chain;
    try {
      chain.push_back(top->open_folder("", false));
      for (std::size_t k = 0; k + 1 < parts.size(); ++k) chain.push_back(chain.back().open_folder(parts[k], false));
    } catch (const base::Failure&) {
      continue;
    }
    const std::string name(parts.back());
    const platform::EntryKind kind = chain.back().kind(name);
    if (kind != platform::EntryKind::File && kind != platform::EntryKind::Link) continue;  // a folder stays
    const auto identity = chain.back().identity(name);
    if (identity && std::find(written.written.begin(), written.written.end(), *identity) != written.written.end()) {
      continue;  // another spelling of a file just written
    }
    try {
      chain.back().remove_file(name);
    } catch (const base::Failure&) {
      continue;
    }
    // The folders this emptied, innermost first, never the project folder itself.
    for (std::size_t k = parts.size() - 1; k-- > 0;) {
      while (chain.size() > k + 1) chain.pop_back();  // the emptied folder's own handle goes first
      if (!chain[k].remove_empty_folder(parts[k])) break;
    }
  }
}

std::vector<std::string> stale_entries(const std::vector<std::string>& previous,
                                       const std::vector<std::string>& managed) {
  std::vector<std::string> stale;
  for (const std::string& entry : previous) {
    PathCheck check = check_relative_path(entry);
    if (!check.ok() || std::binary_search(managed.begin(), managed.end(), check.path)) continue;
    stale.push_back(std::move(check.path));
  }
  return stale;
}

std::vector<std::string> write_project_files(const fs::path& root, const std::vector<std::string>& previous,
                                             const std::vector<records::ModFilePayload>& files) {
  WrittenMod written = write_mod_files(root, files, {});
  remove_stale_files(root, previous, written);
  return std::move(written.managed);
}

std::optional<std::vector<records::ModFilePayload>> read_project_files(const fs::path& root,
                                                                       const std::vector<std::string>& candidates) {
  std::vector<std::string> reload;
  reload.reserve(candidates.size());
  {
    // Duplicates are dropped through a set: a search of the list so far made opening quadratic in the files.
    std::unordered_set<std::string_view> seen;
    seen.reserve(candidates.size());
    std::vector<std::string> checked;
    checked.reserve(candidates.size());
    for (const std::string& candidate : candidates) {
      PathCheck check = check_relative_path(candidate);
      if (!check.ok()) return std::nullopt;
      checked.push_back(std::move(check.path));
    }
    for (std::string& path : checked) {
      if (seen.contains(path)) continue;
      reload.push_back(std::move(path));
      seen.insert(reload.back());  // `reload` never grows past its reservation, so the view stays valid
    }
  }

  if (reload.empty()) {
    // An explicit walk, so that an unreadable folder is skipped and the walk goes on.
    std::vector<std::pair<fs::path, std::string>> pending{{root, std::string()}};
    while (!pending.empty()) {
      auto [dir, prefix] = std::move(pending.back());
      pending.pop_back();
      std::error_code ec;
      fs::directory_iterator it(dir, ec);
      if (ec) continue;
      for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::file_status st = it->symlink_status(ec);
        if (ec) continue;
        const std::string name = it->path().filename().string();
        if (prefix.empty() && name == layout::kMetaFolder) continue;  // the metadata folder
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        if (fs::is_directory(st)) {
          if (is_tool_store_folder(name)) continue;
          pending.emplace_back(it->path(), relative);
        } else if (fs::is_regular_file(st)) {
          std::string text = base::path_text(fs::path(relative));
          std::replace(text.begin(), text.end(), '\\', '/');  // before duplicates are dropped and sorted
          reload.push_back(std::move(text));
        }
      }
    }
    std::sort(reload.begin(), reload.end());
    reload.erase(std::unique(reload.begin(), reload.end()), reload.end());
  }

  std::optional<ContainedFolder> folder;
  std::optional<platform::FolderHandle> top;
  try {
    folder.emplace(root);
    top.emplace(platform::FolderHandle::open_root(root));
  } catch (const base::Failure&) {
    return std::nullopt;
  }
  // Each file is read relative to its folder's handle, opened once per folder: a short lookup per file,
  // and the folder read is the folder checked. A link takes the longer road of a resolved check.
  std::unordered_map<std::string, std::optional<platform::FolderHandle>> folders;
  std::vector<records::ModFilePayload> files;
  files.reserve(reload.size());
  for (const std::string& entry : reload) {
    PathCheck check = check_relative_path(entry);
    if (!check.ok()) return std::nullopt;
    const std::size_t slash = check.path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : check.path.substr(0, slash);
    const std::string name = check.path.substr(slash == std::string::npos ? 0 : slash + 1);
    const platform::FolderHandle* held = held_folder(folders, *top, parent);
    std::optional<std::string> read;
    if (held != nullptr && !name.empty() && name != "." && name != "..") {
      try {
        read = held->read_regular_file(name);
      } catch (const base::Failure&) {
        return std::nullopt;
      }
    }
    std::string bytes;
    if (read) {
      bytes = std::move(*read);
    } else {
      const fs::path target = root / fs::path(check.path);
      std::error_code ec;
      const fs::file_status st = fs::status(target, ec);
      if (ec || !fs::is_regular_file(st)) continue;
      if (!folder->contains(check.path)) continue;  // a link that leads outside is not read
      try {
        bytes = platform::read_file(target);
      } catch (const base::Failure&) {
        return std::nullopt;
      }
    }
    std::string content = file_content(check.path, std::move(bytes));
    files.push_back(records::ModFilePayload{std::move(check.path), std::move(content)});
  }
  return files;
}

}  // namespace velkor::projects
