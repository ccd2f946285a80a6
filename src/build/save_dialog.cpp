#include "build/save_dialog.h"

#include <system_error>

#include "base/ascii.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "build/workspace.h"
#include "platform/known_folders.h"

namespace velkor::build {
namespace fs = std::filesystem;

core::SaveDialogOptions jar_save_dialog_options(const records::BuildPickOutputPathPayload& payload,
                                                const std::optional<fs::path>& fallback_folder) {
  core::SaveDialogOptions options;
  options.title = "Salvar .jar do mod";
  options.filter_name = "Java Archive (.jar)";
  options.filter_extensions = {"jar"};
  std::error_code error;
  if (payload.lastDirectory) {
    const std::string_view folder = base::trim_white_space(*payload.lastDirectory);
    if (!folder.empty() && fs::is_directory(base::text_path(folder), error)) {
      options.folder = base::text_path(folder);
    }
  }
  if (!options.folder && fallback_folder && fs::is_directory(*fallback_folder, error)) options.folder = fallback_folder;
  const std::string_view name = base::trim_white_space(payload.suggestedFileName);
  if (!name.empty()) {
    const bool has_jar = name.size() >= 4 && base::ascii_iequals(name.substr(name.size() - 4), ".jar");
    options.file_name = has_jar ? std::string(name) : std::string(name) + ".jar";
  }
  return options;
}

std::optional<std::string> build_pick_output_path(core::AppHandle& app,
                                                  const records::BuildPickOutputPathPayload& payload) {
  const std::optional<core::DialogChoice> choice =
      app.dialogs().save_file(jar_save_dialog_options(payload, platform::downloads_folder()));
  if (!choice) return std::nullopt;
  if (!choice->local_path) throw base::Failure("Falha ao resolver caminho de saída selecionado: " + choice->error);
  return base::path_text(with_jar_extension(*choice->local_path));
}

}  // namespace velkor::build
