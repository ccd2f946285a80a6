/*
 * Words the error for a path that was refused as a regular file. The error code selects the
 * sentence and also stays in the FileError, so callers can still tell the cases apart.
 */
#include <cerrno>
#include <string>

#include "base/path_text.h"
#include "platform/files.h"

namespace velkor::platform {

namespace {

// "1 GiB", "16 MiB", "1 KiB", "100 bytes": the bound as a person reads it.
std::string size_text(std::uint64_t bytes) {
  // The largest unit that divides the bound exactly is used, so nothing is rounded: 1536 is no
  // whole number of KiB and stays "1536 bytes", while 1.5 GiB reads "1536 MiB".
  constexpr std::uint64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
  if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

FileError not_a_regular_file(const std::filesystem::path& path, int code, std::uint64_t limit) {
  std::string text = "O arquivo " + base::path_text(path) + " não foi lido: ";
  switch (code) {
    case ELOOP:
      text += "é um link, e não um arquivo comum.";
      break;
    case EISDIR:
      text += "é uma pasta, e não um arquivo comum.";
      break;
    case EFBIG:
      // Only this case uses the limit.
      text += "passa do limite de " + size_text(limit) + ".";
      break;
    default:
      text += "não é um arquivo comum.";
      break;
  }
  return FileError(text, code);
}

}  // namespace velkor::platform
