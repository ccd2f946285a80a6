#pragma once
// The text rules for a mod's files, with no file system in them: the project's relative-path check (the
// base rule and the metadata-folder rule), the binary file types, and the Base64 rule for binary contents.
// Writing and reading the files themselves, links and all, is projects/mod_files.h.

#include <array>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "base/utf8.h"

namespace velkor::projects {

/// The outcome of checking one relative path: the normalised path, or the refusal text.
struct PathCheck {
  std::string path;  // normalised ('\' made '/', leading '/' removed); valid when error is empty
  // "Caminho inválido detectado.", "Caminho inseguro detectado: {raw}" or "Path traversal detectado: {raw}"
  std::string error;
  bool ok() const noexcept { return error.empty(); }
};

/// True when the first named component (empty and "." parts skipped) of a normalised path reaches the metadata
/// folder ".velkor" on Windows (base::reaches_name: any ASCII case, trailing dots and spaces, a short name).
bool names_meta_folder(std::string_view normalised) noexcept;

/// Checks a project-relative path and puts it into its normal form: the rules of
/// base::normalize_relative_path, and a path into the metadata folder refused as a traversal.
PathCheck check_relative_path(std::string_view raw);

/// As check_relative_path, throwing Failure with the refusal text.
std::string sanitize_relative_path(std::string_view raw);

namespace binary_types {

/// The extensions (lower case, with their dot) whose files travel as Base64: what a mod folder holds besides
/// text, that is images, sounds, fonts, archives and jars (a mod's own gradle-wrapper.jar among them),
/// compiled classes, and the game's structure and schematic files.
inline constexpr std::array<std::string_view, 25> kExtensions = {
    ".png", ".jpg", ".jpeg",  ".gif", ".webp",  ".ico",       ".bmp",      ".psd", ".ogg",
    ".mp3", ".wav", ".flac",  ".ttf", ".otf",   ".woff",      ".woff2",    ".zip", ".jar",
    ".gz",  ".tar", ".class", ".nbt", ".schem", ".schematic", ".litematic"};

/// True when `extension` (with its dot) is one of kExtensions, ASCII case ignored.
constexpr bool is_binary_extension(std::string_view extension) noexcept {
  for (const std::string_view known : kExtensions) {
    if (base::ascii_iequals(extension, known)) return true;
  }
  return false;
}

}  // namespace binary_types

/// True when the last component's extension (ASCII case ignored) is a binary one. '/' and '\' both separate,
/// trailing separators are dropped, and a name that only starts with a dot has no extension.
constexpr bool is_binary_asset_path(std::string_view path) noexcept {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t sep = path.find_last_of("/\\");
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  return binary_types::is_binary_extension(name.substr(dot));
}

namespace binary_content {

/// The Base64 text of a binary file's content: an optional "data:...," prefix dropped, then the characters
/// with the Unicode White_Space property trimmed from both ends.
constexpr std::string_view base64_text(std::string_view content) noexcept {
  if (content.substr(0, 5) == "data:") {
    const std::size_t comma = content.find(',');
    if (comma != std::string_view::npos) content.remove_prefix(comma + 1);
  }
  return base::trim_white_space(content);
}

/// True when a content says of itself that it is Base64 bytes: a data URL whose header (the text from "data:"
/// up to its first comma) ends in ";base64". Any file may travel so, whatever its name: a file whose bytes are
/// no UTF-8 text, above all.
constexpr bool is_base64_data_url(std::string_view content) noexcept {
  if (content.substr(0, 5) != "data:") return false;
  const std::size_t comma = content.find(',');
  return comma != std::string_view::npos && content.substr(0, comma).ends_with(";base64");
}

/// The header read_file_content gives a file of another type whose bytes must travel as Base64.
inline constexpr std::string_view kBytesDataUrlHeader = "data:application/octet-stream;base64,";

/// The bytes of a binary file from its content: base64_text strictly decoded. Throws Failure
/// "Falha ao decodificar binário Base64: {decoder text}", or, when `path` is given,
/// "Falha ao decodificar binário Base64 em {path}: {decoder text}".
std::string decode(std::string_view content, std::string_view path = {});
/// As decode, into `out` (its room reused).
void decode_into(std::string_view content, std::string& out, std::string_view path = {});

}  // namespace binary_content

/// True when the content of the file at `path` is Base64 of its bytes: a binary type, or any file whose content
/// is a Base64 data URL.
constexpr bool travels_as_base64(std::string_view path, std::string_view content) noexcept {
  return is_binary_asset_path(path) || binary_content::is_base64_data_url(content);
}

/// The bytes to write for a file: decoded Base64 when it travels so (travels_as_base64), the UTF-8 text
/// unchanged otherwise. A decoding failure names the file.
std::string file_bytes(std::string_view normalised_path, std::string_view content);

/// The content that carries the bytes read from the file at `normalised_path`, so that file_bytes gives them
/// back unchanged: plain Base64 for a binary type; the text itself when it is UTF-8 that does not read as a
/// Base64 data URL; otherwise a Base64 data URL (kBytesDataUrlHeader).
std::string file_content(std::string_view normalised_path, std::string&& bytes);

/// True when `line` (a file's first line, or its start) is an interpreter line: "#!", spaces or tabs if any, then
/// an absolute path of printable characters ("#!/bin/sh", "#! /usr/bin/env bash", "#!/bin/sh\r").
constexpr bool is_interpreter_line(std::string_view line) noexcept {
  if (!line.starts_with("#!")) return false;
  std::size_t at = 2;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  if (at >= line.size() || line[at] != '/') return false;
  const std::size_t start = at;
  for (; at < line.size(); ++at) {
    const auto c = static_cast<unsigned char>(line[at]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
    if (c < 0x20 || c == 0x7F) return false;
  }
  return at - start > 1;
}

/// Whether a file written new (nothing of its name there before) gets the execute permission: it is a script,
/// that is a text file (no NUL byte, and no binary type) whose first line is an interpreter line. A name that
/// starts with a dot never is one: such files (".envrc", ".profile") are read by a shell, not run.
constexpr bool is_script(std::string_view path, std::string_view bytes) noexcept {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const std::size_t sep = path.find_last_of("/\\");
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (name.starts_with('.') || is_binary_asset_path(path) || bytes.find('\0') != std::string_view::npos) return false;
  return is_interpreter_line(bytes.substr(0, bytes.find('\n')));
}

}  // namespace velkor::projects
