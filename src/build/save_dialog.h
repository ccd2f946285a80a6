#pragma once
// `build_pick_output_path`: the native save dialog in which the user chooses where the built .jar goes.

#include <filesystem>
#include <optional>
#include <string>

#include "core/window_port.h"
#include "records/build_records.h"

namespace velkor::build {

/// The dialog's settings for a payload: title, the .jar filter, the start folder (the trimmed
/// `lastDirectory` when it names an existing folder, else `fallback_folder` when that is one) and the
/// proposed name (the trimmed suggestion, with ".jar" added unless it ends so in any ASCII case; none when
/// blank).
core::SaveDialogOptions jar_save_dialog_options(const records::BuildPickOutputPathPayload& payload,
                                                const std::optional<std::filesystem::path>& fallback_folder);

/// Shows the dialog and answers the chosen path (its extension made "jar"), or nothing when cancelled. The
/// dialog opens in the folder the page names, else in the user's Downloads folder: never in the program's
/// working folder. Throws Failure "Falha ao resolver caminho de saída selecionado: {}" when the choice is no
/// local path. Creates nothing.
std::optional<std::string> build_pick_output_path(core::AppHandle& app,
                                                  const records::BuildPickOutputPathPayload& payload);

}  // namespace velkor::build
