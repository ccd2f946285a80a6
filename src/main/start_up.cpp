#include "main/run_app.h"

#include <optional>

#include "build/cache_cleanup.h"
#include "core/callback.h"
#include "core/events.h"
#include "core/task_pool.h"
#include "java_runtime/download.h"
#include "updater/install_at_exit.h"

namespace velkor::app {

namespace {

// What earlier runs of the program left behind (a killed download's staging folder, a replaced runtime not
// yet removed, failed and killed builds' workspaces), and the build cache's clean-up by age. Work under way in
// another running copy of the program is claimed, and stays; a second start of this copy hands its command
// line over and ends before the setup hook, so it never gets here.
void clean_up_at_start() noexcept {
  java_runtime::remove_download_leftovers();
  build::build_cache_cleanup_at_start();
}

}  // namespace

void on_deep_link_event(core::AppHandle& app, AppState& state, std::string_view payload_json) {
  std::vector<std::string> urls;
  try {
    json::Value payload = json::parse(payload_json);
    if (!payload.is_array()) return;
    for (const json::Value& item : payload.as_array()) {
      if (!item.is_string()) return;
      std::optional<std::string> url = core::normalize_url(item.as_string());
      if (!url) return;
      urls.push_back(std::move(*url));
    }
  } catch (...) {
    return;
  }
  for (const std::string& url : urls) core::handle_deep_link_url(app, state, url);
}

void on_second_instance(core::AppHandle& app, AppState& state, const std::vector<std::string>& args) {
  app.show_main_window();
  for (const std::string& arg : args) core::handle_deep_link_url(app, state, arg);
}

void app_setup_hook(shell::App& app) {
  std::shared_ptr<AppState> state = app.state<AppState>();
  std::vector<std::string> current;
  try {
    current = app.deep_link_current();
  } catch (...) {
  }
  for (const std::string& link : current) {
    std::optional<std::string> url = core::normalize_url(link);
    core::handle_deep_link_url(app, *state, url ? *url : link);
  }
  app.listen(events::kDeepLinkNewUrl,
             [&app, state](std::string_view payload) { on_deep_link_event(app, *state, payload); });
  core::spawn_task(clean_up_at_start);
}

void handle_run_event(AppState& state, shell::RunEvent event) {
  if (event != shell::RunEvent::Exit) return;
  // The folder's watch sends through the window: it stops before the window goes.
  state.project_watch.stop();
  updater::launch_pending_installer(state);
}

}  // namespace velkor::app
