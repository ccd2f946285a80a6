#pragma once
// The program's entry once the process has started.

#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "shell/shell.h"

namespace velkor::app {

/// Builds the shell and runs the event loop. Returns the process status only if start-up fails (101);
/// otherwise the process ends when the loop ends.
int run_app();

/// The setup hook: passes the launch deep links to the sign-in callback handler, listens for later ones
/// and starts the clean-up of what earlier runs left behind once in the background.
void app_setup_hook(shell::App& app);

/// The second-instance callback: shows the main window, then hands every argument to the callback handler.
void on_second_instance(core::AppHandle& app, AppState& state, const std::vector<std::string>& args);

/// The listener of "deep-link://new-url": a JSON array of URL texts; anything else is ignored as a whole.
void on_deep_link_event(core::AppHandle& app, AppState& state, std::string_view payload_json);

/// The run callback: on the exit event, runs the install-on-quit launcher.
void handle_run_event(AppState& state, shell::RunEvent event);

}  // namespace velkor::app
