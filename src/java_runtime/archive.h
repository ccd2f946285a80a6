#pragma once
// The archive reader of the Java download (libarchive): the ZIP of the Windows runtime and the .tar.gz of
// the Linux one, the latter also read as it arrives. Only plain folders and files are written, each below the
// target folder; an entry whose name could reach elsewhere ends the extraction, and links are never created.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velkor::java_runtime {

/// Whether an entry name is a plain relative path that stays inside the target folder on every system:
/// not empty, no leading "/" or "\", no backslash, no ":" (drives, alternate streams), no ".." anywhere
/// (a doubled full stop in a file name included), no control character, and no Windows device name (CON,
/// PRN, AUX, NUL, COM1–9, LPT1–9, with or without an extension) as a component.
bool is_safe_entry_name(std::string_view name) noexcept;

/// What an archive may expand to: a Java runtime is a few hundred MiB in some thousands of files, so an
/// archive that would write more (a decompression bomb) is refused while it is read.
inline constexpr std::uint64_t kMaxExtractedBytes = 1024ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxExtractedEntries = 100'000;

struct ExtractLimits {
  std::uint64_t max_total_bytes = kMaxExtractedBytes;
  std::uint64_t max_entries = kMaxExtractedEntries;
};

/// The reader's failure text when it gives none of its own.
inline constexpr std::string_view kUnknownReaderText = "erro desconhecido do leitor de arquivos";

/// The refusal of an archive that would expand beyond its limits.
std::string expansion_refused_text(const ExtractLimits& limits);

/// Extracts every entry in archive order into `target` (which must exist). Folders are created with
/// their missing parents, files created or emptied and filled; on Linux a file keeps the owner's execute
/// bit from the archive, other times and attributes are not applied. Entries that are neither files nor
/// folders (links, devices) are skipped. Throws Failure with the file system's text, "Falha ao abrir ZIP
/// de Java: {}", "Falha ao ler entrada do ZIP: {}" (the reader's text) or "Entrada insegura no ZIP
/// detectada: {name}" (the name as the archive stores it) or expansion_refused_text once the entries would
/// pass the limits (ExtractLimits{} when none are given); entries written before a failure stay.
void extract_archive(const std::filesystem::path& archive, const std::filesystem::path& target,
                     const ExtractLimits& limits);
void extract_archive(const std::filesystem::path& archive, const std::filesystem::path& target);

/// The bytes of an archive in order, as they arrive.
class ArchiveStream {
 public:
  virtual ~ArchiveStream() = default;
  /// The next bytes, an empty view at the end; valid until the following call. Throws Failure, whose text
  /// the extraction then fails with.
  virtual std::string_view next() = 0;
};

/// As extract_archive for a .tar.gz (or plain tar) read once from its start, never seeking back: the ZIP's
/// directory is at its end, so a ZIP is read from its file. An unsafe name is reported as the archive
/// stores it.
void extract_tar_stream(ArchiveStream& stream, const std::filesystem::path& target, const ExtractLimits& limits);

}  // namespace velkor::java_runtime
