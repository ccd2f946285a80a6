#pragma once
// Archives made by the tests (libarchive's writer): the ZIP of the Windows runtime, the .tar.gz of the
// Linux one, and bad variants.

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkor::testing {

struct ArchiveEntry {
  enum Kind { File, Folder, Link };
  ArchiveEntry(std::string n, std::string c = "", unsigned m = 0644, Kind k = File, std::string target = "")
      : name(std::move(n)), content(std::move(c)), mode(m), kind(k), link_target(std::move(target)) {}
  std::string name;
  std::string content;
  unsigned mode;
  Kind kind;
  std::string link_target;
};

/// `format`: "zip" or "tar.gz".
inline void make_archive(const std::filesystem::path& path, const std::string& format,
                         const std::vector<ArchiveEntry>& entries) {
  std::filesystem::create_directories(path.parent_path());
  struct archive* a = archive_write_new();
  if (format == "zip") {
    archive_write_set_format_zip(a);
  } else {
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
  }
#ifdef _WIN32
  const int opened = archive_write_open_filename_w(a, path.c_str());
#else
  const int opened = archive_write_open_filename(a, path.c_str());
#endif
  if (opened != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
  for (const ArchiveEntry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    if (e.kind == ArchiveEntry::Folder) {
      archive_entry_set_filetype(entry, AE_IFDIR);
      archive_entry_set_perm(entry, 0755);
    } else if (e.kind == ArchiveEntry::Link) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, e.link_target.c_str());
      archive_entry_set_perm(entry, 0777);
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, e.mode);
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    }
    archive_write_header(a, entry);
    if (e.kind == ArchiveEntry::File && !e.content.empty()) archive_write_data(a, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace velkor::testing
