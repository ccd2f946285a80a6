#pragma once
// The Linux web view: a WebKitWebView inside the GTK window.

#include <memory>

#include "shell/gtk/gtk_window.h"
#include "shell/web_view.h"

namespace velkor::shell::gtk {

/// Makes the view and puts it into `window`. GTK must have been initialised.
std::unique_ptr<WebView> make_web_view(GtkShellWindow& window, WebViewEvents& events, const WebViewSetup& setup);

}  // namespace velkor::shell::gtk
