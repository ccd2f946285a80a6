// The application context the program starts with: its identity, its one window, its deep-link scheme and
// the permissions that the page's bridge is granted.

#include <set>
#include <stdexcept>
#include <string>

#include "shell/shell.h"

namespace velkor::shell {

Context build_generated_context(const std::vector<EmbeddedAsset>& assets) {
  std::set<std::string_view> seen;
  for (const auto& asset : assets) {
    if (asset.path.empty() || asset.path.front() != '/') {
      throw std::runtime_error("embedded asset path is not rooted: " + std::string(asset.path));
    }
    if (asset.data == nullptr && asset.size != 0) {
      throw std::runtime_error("embedded asset without data: " + std::string(asset.path));
    }
    if (!seen.insert(asset.path).second) {
      throw std::runtime_error("embedded asset listed twice: " + std::string(asset.path));
    }
  }
  Context context;
  WindowConfig main_window;  // the defaults are the program's window
  if (!seen.contains("/" + main_window.url)) {
    throw std::runtime_error("the embedded page assets have no /" + main_window.url);
  }
  context.windows.push_back(main_window);
  context.deep_link_schemes = {"velkor"};
  context.permissions = {
      "app:default",
      "event:default",
      "path:default",
      "image:default",
      "resources:default",
      "menu:default",
      "tray:default",
      "webview:default",
      "window:default",
      "window:allow-close",
      "window:allow-minimize",
      "window:allow-toggle-maximize",
      "window:allow-start-dragging",
      "dialog:default",
      "opener:default",
      "deep-link:default",
  };
  context.assets = &assets;
  return context;
}

}  // namespace velkor::shell
