#include "main/run_app.h"

#include <cstdio>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "build/gradle_template.h"
#include "core/paths.h"
#include "main/command_layer.h"
#include "platform/thread_stack.h"
#include "shell/mime.h"

namespace velkor::app {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

const std::vector<shell::EmbeddedAsset>& page_assets() {
  // The page's build, and the Gradle wrapper template under /template-gradle/, served from the one copy the
  // build workspace is given (held as shipped, so it is not compressed a second time).
  static const std::vector<shell::EmbeddedAsset> assets = [] {
    std::vector<shell::EmbeddedAsset> all = shell::embedded_assets();
    // The entries' paths live as long as the table (a list never moves its strings).
    static std::list<std::string> paths;
    for (const auto& file : build::gradle_wrapper_template()) {
      paths.push_back("/template-gradle/" + std::string(file.name));
      all.push_back({paths.back(), shell::mime_for_path(file.name),
                     reinterpret_cast<const unsigned char*>(file.bytes.data()), file.bytes.size(), false});
    }
    return all;
  }();
  return assets;
}

}  // namespace

int run_app() {
  // 1. The one shared state; the exit callback keeps a reference of its own.
  auto state = std::make_shared<AppState>();
  std::shared_ptr<AppState> exit_state = state;

  try {
    // 2.–5. The builder, its plug-ins, the managed state, the setup hook and the dispatcher.
    shell::Builder builder;
    builder
        .plugin_single_instance([state](core::AppHandle& app, std::vector<std::string> args, std::string) {
          on_second_instance(app, *state, args);
        })
        .plugin_deep_link()
        .plugin_dialogs()
        .plugin_opener();
    builder.manage(state);
    builder.setup(app_setup_hook);
    builder.invoke_handler([state](core::AppHandle& app, shell::Invocation&& invocation) {
      return command_invoke_handler(std::move(invocation), app, state);
    });

    // 6. The application context, built on a thread of its own with an 8 MiB stack.
    std::optional<shell::Context> context;
    const platform::ThreadOutcome outcome = platform::run_on_thread_with_stack(
        kContextStackBytes, [&] { context = shell::build_generated_context(page_assets()); });
    if (outcome == platform::ThreadOutcome::NotCreated) {
      shell::report_start_up_failure("unable to create thread with 8MiB stack");
      return 101;
    }
    if (outcome == platform::ThreadOutcome::Failed || !context) {
      shell::report_start_up_failure("o contexto gerado do app desktop falhou durante a criação");
      return 101;
    }

    context->data_folder = base::path_text(core::app_data_dir());

    // 7. The application.
    std::unique_ptr<shell::App> app;
    try {
      app = builder.build(std::move(*context));
    } catch (const std::exception& error) {
      shell::report_start_up_failure(std::string("erro ao iniciar app desktop: ") + error.what());
      return 101;
    }

    // 8. The event loop owns the main thread until the program ends.
    app->run([exit_state](shell::App&, shell::RunEvent event) { handle_run_event(*exit_state, event); });
  } catch (const std::exception& error) {
    shell::report_start_up_failure(error.what());
    return 101;
  }

  // Command tasks still running are not waited for, and nothing is torn down behind them.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace velkor::app
