#include "platform/reveal.h"

#include "platform/process.h"

namespace velkor::platform {
namespace fs = std::filesystem;

namespace {

ProcessRequest quiet(fs::path program, std::vector<std::string> args) {
  ProcessRequest request;
  request.program = std::move(program);
  request.args = std::move(args);
  request.streams = Streams::Discard;
  return request;
}

}  // namespace

bool reveal_in_file_manager(const fs::path& path, bool is_folder) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  absolute = absolute.lexically_normal();

  // The desktop's file manager, when one answers on the session bus.
  try {
    const ProcessResult shown = run_process(quiet("gdbus", file_manager_dbus_arguments(absolute.native(), is_folder)));
    if (shown.exit_code && *shown.exit_code == 0) return true;
  } catch (const SpawnError&) {
    // No gdbus: fall back to the default handler of the folder.
  }

  // Otherwise open the folder itself with the default handler; for a file its folder, never the file.
  fs::path folder = is_folder ? absolute : absolute.parent_path();
  if (folder.empty()) folder = ".";
  try {
    const ProcessResult opened = run_process(quiet("xdg-open", {folder.native()}));
    return opened.exit_code && *opened.exit_code == 0;
  } catch (const SpawnError& xdg_error) {
    try {
      const ProcessResult opened = run_process(quiet("gio", {"open", folder.native()}));
      return opened.exit_code && *opened.exit_code == 0;
    } catch (const SpawnError&) {
      throw xdg_error;
    }
  }
}

}  // namespace velkor::platform
