// The Linux application: GTK's window with WebKit's view inside it.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "shell/gtk/gtk_web_view.h"
#include "shell/gtk/gtk_window.h"
#include "shell/shell.h"

namespace velkor::shell {

std::unique_ptr<App> Builder::build(Context context) {
  return build_with_backend(std::move(context),
                            [](WindowEvents& window_events, WebViewEvents& view_events, const WebViewSetup& setup) {
                              g_set_prgname(setup.context->identifier.c_str());
                              g_set_application_name(setup.context->product_name.c_str());
                              if (!gtk_init_check(nullptr, nullptr))
                                throw ShellError("cannot initialise GTK (no display available)");
                              auto window = std::make_unique<gtk::GtkShellWindow>(window_events, *setup.context);
                              auto view = gtk::make_web_view(*window, view_events, setup);
                              return Backend(std::move(window), std::move(view));
                            });
}

void report_start_up_failure(std::string_view text) noexcept {
  // Started from a desktop entry, the error stream goes to the session's log.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

}  // namespace velkor::shell
