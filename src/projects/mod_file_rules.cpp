#include "projects/mod_file_rules.h"

#include "base/base64.h"
#include "base/failure.h"
#include "base/relative_path.h"
#include "projects/layout.h"

namespace velkor::projects {

// Here rather than constexpr in the header: the folder's one name is layout.h's, which brings the file
// system's types with it.
bool names_meta_folder(std::string_view normalised) noexcept {
  std::string_view first;
  std::size_t start = 0;
  while (start <= normalised.size()) {
    std::size_t end = normalised.find('/', start);
    if (end == std::string_view::npos) end = normalised.size();
    const std::string_view part = normalised.substr(start, end - start);
    if (!part.empty() && part != ".") {
      first = part;
      break;
    }
    start = end + 1;
  }
  // On Windows ".velkor." and ".velkor " are that folder too, and so is its short name.
  return !first.empty() && base::reaches_name(first, layout::kMetaFolder);
}

PathCheck check_relative_path(std::string_view raw) {
  base::RelativePath checked = base::normalize_relative_path(raw);
  switch (checked.fault) {
    case base::RelativePathFault::None:
      // The metadata folder is the program's own: a mod file there could plant a manifest, a snapshot or a
      // save journal.
      if (names_meta_folder(checked.path)) return {{}, "Path traversal detectado: " + std::string(raw)};
      return {std::move(checked.path), {}};
    case base::RelativePathFault::Empty:
      return {{}, "Caminho inválido detectado."};
    case base::RelativePathFault::Unsafe:
      return {{}, "Caminho inseguro detectado: " + std::string(raw)};
    case base::RelativePathFault::Traversal:
      return {{}, "Path traversal detectado: " + std::string(raw)};
  }
  return {{}, "Caminho inválido detectado."};
}

std::string sanitize_relative_path(std::string_view raw) {
  PathCheck check = check_relative_path(raw);
  if (!check.ok()) throw base::Failure(check.error);
  return std::move(check.path);
}

namespace binary_content {

void decode_into(std::string_view content, std::string& out, std::string_view path) {
  if (auto error = base::base64::decode_into(base64_text(content), out)) {
    std::string text = "Falha ao decodificar binário Base64";
    if (!path.empty()) text.append(" em ").append(path);
    throw base::Failure(text.append(": ").append(error->text));
  }
}

std::string decode(std::string_view content, std::string_view path) {
  std::string out;
  decode_into(content, out, path);
  return out;
}

}  // namespace binary_content

std::string file_bytes(std::string_view normalised_path, std::string_view content) {
  if (travels_as_base64(normalised_path, content)) return binary_content::decode(content, normalised_path);
  return std::string(content);
}

std::string file_content(std::string_view normalised_path, std::string&& bytes) {
  if (is_binary_asset_path(normalised_path)) return base::base64::encode(bytes);
  // A text that reads as a data URL would be decoded by the next write: it travels as Base64 too.
  if (base::is_valid_utf8(bytes) && !binary_content::is_base64_data_url(bytes)) return std::move(bytes);
  return std::string(binary_content::kBytesDataUrlHeader) + base::base64::encode(bytes);
}

}  // namespace velkor::projects
