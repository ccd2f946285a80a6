#include "java_runtime/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "platform/file_transfer.h"

namespace velkor::java_runtime {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

bool is_device_name(std::string_view component) noexcept {
  // The stem before the first dot, without trailing blanks (Windows ignores them).
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  for (std::string_view device : kPlain) {
    if (base::ascii_iequals(stem, device)) return true;
  }
  if (stem.size() == 4 &&
      (base::ascii_iequals(stem.substr(0, 3), "com") || base::ascii_iequals(stem.substr(0, 3), "lpt"))) {
    return stem[3] >= '1' && stem[3] <= '9';
  }
  return false;
}

// What the reader callbacks read from; `error` keeps the text of a failed read.
struct Source {
  virtual ~Source() = default;
  /// The next bytes, empty at the end; valid until the following call. Throws Failure.
  virtual std::string_view read() = 0;
  std::string error;
};

struct FileSource final : Source {
  explicit FileSource(platform::InputFile& f) : file(&f), buffer(kBufferSize) {}
  std::string_view read() override { return {buffer.data(), file->read(buffer.data(), buffer.size())}; }
  platform::InputFile* file;
  std::vector<char> buffer;
};

struct StreamSource final : Source {
  explicit StreamSource(ArchiveStream& s) : stream(&s) {}
  std::string_view read() override { return stream->next(); }
  ArchiveStream* stream;
};

la_ssize_t read_callback(struct archive* a, void* data, const void** out) {
  auto* source = static_cast<Source*>(data);
  try {
    const std::string_view bytes = source->read();
    *out = bytes.data();
    return static_cast<la_ssize_t>(bytes.size());
  } catch (const base::Failure& error) {
    source->error = error.what();
    archive_set_error(a, EIO, "%s", error.what());
    return -1;
  }
}

la_int64_t seek_callback(struct archive* a, void* data, la_int64_t offset, int whence) {
  auto* source = static_cast<FileSource*>(data);
  try {
    return source->file->seek(offset, whence);
  } catch (const base::Failure& error) {
    archive_set_error(a, EIO, "%s", error.what());
    return ARCHIVE_FATAL;
  }
}

std::string reader_text(struct archive* a) {
  const char* text = archive_error_string(a);
  return text ? std::string(text) : std::string(kUnknownReaderText);
}

std::uint32_t le16(const unsigned char* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// The name of a ZIP entry exactly as the archive's central directory stores it, for the entry that the
/// reader reported as `reported` (the reader turns a stored "\" into "/"). `reported` itself when the
/// archive is no ZIP with a readable central directory, or no stored name matches.
std::string stored_zip_name(const fs::path& archive_path, const std::string& reported) {
  try {
    platform::InputFile file(archive_path);
    const std::int64_t size = file.seek(0, SEEK_END);
    // The end record (22 bytes and a comment of up to 64 KiB) is in the file's last bytes.
    const std::int64_t tail_size = std::min<std::int64_t>(size, 22 + 0xFFFF);
    std::vector<unsigned char> tail(static_cast<std::size_t>(tail_size));
    file.seek(size - tail_size, SEEK_SET);
    std::size_t got = 0;
    while (got < tail.size()) {
      const std::size_t n = file.read(reinterpret_cast<char*>(tail.data()) + got, tail.size() - got);
      if (n == 0) return reported;
      got += n;
    }
    std::optional<std::size_t> end_record;
    for (std::size_t i = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; i-- > 0;) {
      if (le32(&tail[i]) == 0x06054b50) {
        end_record = i;
        break;
      }
    }
    if (!end_record) return reported;
    const std::uint32_t directory_size = le32(&tail[*end_record + 12]);
    const std::uint32_t directory_offset = le32(&tail[*end_record + 16]);
    if (directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) return reported;
    if (static_cast<std::int64_t>(directory_offset) + directory_size > size || directory_size > (64u << 20)) {
      return reported;
    }
    std::vector<unsigned char> directory(directory_size);
    file.seek(directory_offset, SEEK_SET);
    got = 0;
    while (got < directory.size()) {
      const std::size_t n = file.read(reinterpret_cast<char*>(directory.data()) + got, directory.size() - got);
      if (n == 0) return reported;
      got += n;
    }
    for (std::size_t at = 0; at + 46 <= directory.size() && le32(&directory[at]) == 0x02014b50;) {
      const std::size_t name_length = le16(&directory[at + 28]);
      const std::size_t next = at + 46 + name_length + le16(&directory[at + 30]) + le16(&directory[at + 32]);
      if (at + 46 + name_length > directory.size()) break;
      std::string stored(reinterpret_cast<const char*>(&directory[at + 46]), name_length);
      std::string as_read = stored;
      std::replace(as_read.begin(), as_read.end(), '\\', '/');
      if (stored == reported || as_read == reported) return stored;
      at = next;
    }
  } catch (const base::Failure&) {
  }
  return reported;
}

std::string unsafe_entry_text(std::string_view stored_name) {
  return "Entrada insegura no ZIP detectada: " + std::string(stored_name);
}

using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;

ArchivePtr new_reader() {
  ArchivePtr reader(archive_read_new(), archive_read_free);
  if (!reader) throw base::Failure("Falha ao abrir ZIP de Java: sem memória");
  return reader;
}

/// The failure of the reader: the source's own text when reading it failed (the reader may put its own words
/// on that), else `prefix` and the reader's text.
base::Failure reader_failure(struct archive* a, const Source& source, std::string_view prefix) {
  if (!source.error.empty()) return base::Failure(source.error);
  return base::Failure(std::string(prefix) + reader_text(a));
}

void open_reader(struct archive* a, Source& source) {
  archive_read_set_callback_data(a, &source);
  archive_read_set_read_callback(a, read_callback);
  if (archive_read_open1(a) != ARCHIVE_OK) throw reader_failure(a, source, "Falha ao abrir ZIP de Java: ");
}

/// Writes every entry of an opened reader into `target`; `unsafe_text` gives the refusal of a name.
template <class UnsafeText>
void extract_entries(struct archive* a, const Source& source, const fs::path& target, const ExtractLimits& limits,
                     UnsafeText&& unsafe_text) {
  const fs::path root = target.lexically_normal();
  const std::vector<char> zeros(kBufferSize, '\0');
  bool first = true;
  std::uint64_t entries = 0;
  std::uint64_t total = 0;  // bytes written, holes of sparse entries included
  const auto count = [&](std::uint64_t bytes) {
    if (bytes > limits.max_total_bytes - total) throw base::Failure(expansion_refused_text(limits));
    total += bytes;
  };
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) {
      // The format is recognised at the first header: failing there is failing to open the archive.
      throw reader_failure(a, source, first ? "Falha ao abrir ZIP de Java: " : "Falha ao ler entrada do ZIP: ");
    }
    first = false;
    if (++entries > limits.max_entries) throw base::Failure(expansion_refused_text(limits));
    const char* utf8 = archive_entry_pathname_utf8(entry);
    const char* raw = utf8 ? utf8 : archive_entry_pathname(entry);
    const std::string name = raw ? raw : "";
    if (!is_safe_entry_name(name)) throw base::Failure(unsafe_text(name));
    const fs::path out = (target / base::text_path(name)).lexically_normal();
    const auto [root_end, out_it] = std::mismatch(root.begin(), root.end(), out.begin(), out.end());
    if (root_end != root.end() || out == root) throw base::Failure(unsafe_text(name));

    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFDIR || name.back() == '/') {
      platform::create_folders(out);
      continue;
    }
    if (type != AE_IFREG || archive_entry_hardlink(entry) != nullptr) continue;  // never a link or device
    // The size the entry announces is refused before anything of it is written.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.max_total_bytes - total) {
      throw base::Failure(expansion_refused_text(limits));
    }
    platform::create_folders(out.parent_path());
    const bool executable = (archive_entry_perm(entry) & 0100) != 0;
    platform::OutputFile output(out, executable ? 0777 : 0666);
    // Blocks straight from the reader, without a copy. A block may start past the end of the last one (a
    // sparse entry): the gap is written as zeros, so the file is whole.
    la_int64_t written = 0;
    for (;;) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      const int data_rc = archive_read_data_block(a, &block, &size, &offset);
      if (data_rc == ARCHIVE_EOF) break;
      if (data_rc < ARCHIVE_WARN) throw reader_failure(a, source, "");
      while (written < offset) {
        const auto gap = static_cast<std::size_t>(std::min<la_int64_t>(offset - written, kBufferSize));
        count(gap);
        output.write(std::string_view(zeros.data(), gap));
        written += static_cast<la_int64_t>(gap);
      }
      count(size);
      output.write(std::string_view(static_cast<const char*>(block), size));
      written += static_cast<la_int64_t>(size);
    }
    // A sparse entry may end in a hole.
    while (written < archive_entry_size(entry)) {
      const auto gap = static_cast<std::size_t>(std::min<la_int64_t>(archive_entry_size(entry) - written, kBufferSize));
      count(gap);
      output.write(std::string_view(zeros.data(), gap));
      written += static_cast<la_int64_t>(gap);
    }
    output.close();
  }
}

}  // namespace

std::string expansion_refused_text(const ExtractLimits& limits) {
  return "O pacote Java excede o limite de extração (" + std::to_string(limits.max_total_bytes / (1024 * 1024)) +
         " MiB em até " + std::to_string(limits.max_entries) + " entradas).";
}

bool is_safe_entry_name(std::string_view name) noexcept {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\' || c == ':' || b < 0x20 || b == 0x7F) return false;
  }
  std::size_t start = 0;
  while (start < name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (is_device_name(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

void extract_archive(const fs::path& archive_path, const fs::path& target) {
  extract_archive(archive_path, target, ExtractLimits{});
}

void extract_archive(const fs::path& archive_path, const fs::path& target, const ExtractLimits& limits) {
  platform::InputFile file(archive_path);
  FileSource source(file);
  const ArchivePtr reader = new_reader();
  struct archive* a = reader.get();
  archive_read_support_format_zip(a);
  archive_read_support_format_tar(a);
  archive_read_support_filter_gzip(a);
  archive_read_set_seek_callback(a, seek_callback);
  open_reader(a, source);
  extract_entries(a, source, target, limits,
                  [&](const std::string& name) { return unsafe_entry_text(stored_zip_name(archive_path, name)); });
}

void extract_tar_stream(ArchiveStream& stream, const fs::path& target, const ExtractLimits& limits) {
  StreamSource source(stream);
  const ArchivePtr reader = new_reader();
  struct archive* a = reader.get();
  archive_read_support_format_tar(a);
  archive_read_support_filter_gzip(a);
  open_reader(a, source);
  extract_entries(a, source, target, limits, [](const std::string& name) { return unsafe_entry_text(name); });
}

}  // namespace velkor::java_runtime
