// The Linux window (gtk_window.h). Everything that touches GTK runs on the main thread; other threads reach
// it through idle sources of the main loop (the host's queues and the dialogs).

#include "shell/gtk/gtk_window.h"

#include <filesystem>
#include <future>
#include <utility>

#include "base/external_links.h"

namespace velkor::shell::gtk {
namespace {

// g_uri_parse_scheme keeps the scheme's case; only the schemes as the list writes them go out.
bool is_external_scheme(const char* uri) {
  gchar* scheme = g_uri_parse_scheme(uri);
  if (scheme == nullptr) return false;
  const bool external = base::is_external_link_scheme_as_written(scheme);
  g_free(scheme);
  return external;
}

// Runs `task` on the main loop. Callable from any thread, also after the window has gone.
void post_to_main_loop(MainTask task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<MainTask*>(data))();
        return G_SOURCE_REMOVE;
      },
      new MainTask(std::move(task)), [](gpointer data) { delete static_cast<MainTask*>(data); });
}

}  // namespace

void open_externally(const char* uri) {
  if (!is_external_scheme(uri)) return;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) g_clear_error(&error);
}

GtkShellWindow::GtkShellWindow(WindowEvents& events, const Context& context)
    : events_(events),
      context_(context),
      alive_(std::make_shared<GtkShellWindow*>(this)),
      dialogs_(*this),
      main_thread_(std::this_thread::get_id()) {
  const WindowConfig& config = context_.windows.front();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(window, config.decorations ? TRUE : FALSE);
  gtk_window_set_resizable(window, config.resizable ? TRUE : FALSE);
  gtk_window_set_deletable(window, config.closable ? TRUE : FALSE);
  gtk_window_set_keep_above(window, config.always_on_top ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_accept_focus(window, TRUE);
  gtk_window_set_focus_on_map(window, config.focus ? TRUE : FALSE);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkShellWindow::on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkShellWindow::on_window_destroyed), this);
}

GtkShellWindow::~GtkShellWindow() {
  *alive_ = nullptr;
  if (close_grace_ != 0) g_source_remove(close_grace_);
  if (window_ != nullptr) gtk_widget_destroy(window_);
  if (last_press_ != nullptr) gdk_event_free(last_press_);
}

MainThreadPoster GtkShellWindow::main_thread_poster() const { return &post_to_main_loop; }

void GtkShellWindow::on_main(std::function<void(GtkShellWindow&)> task) {
  if (on_main_thread()) return task(*this);
  post_to_main_loop([alive = std::weak_ptr<GtkShellWindow*>(alive_), task = std::move(task)] {
    if (auto self = alive.lock(); self && *self) task(**self);
  });
}

bool GtkShellWindow::is_maximized() const { return window_ != nullptr && gtk_window_is_maximized(GTK_WINDOW(window_)); }

void GtkShellWindow::window_op(WindowOp op) {
  if (window_ == nullptr) return;
  GtkWindow* window = GTK_WINDOW(window_);
  switch (op) {
    case WindowOp::Minimize:
      gtk_window_iconify(window);
      return;
    case WindowOp::ToggleMaximize:
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
      return;
    case WindowOp::Close:
      closing_ = true;  // the page's own close, after its last save
      gtk_window_close(window);
      return;
    case WindowOp::StartDragging:
      if (last_press_ != nullptr) {
        const GdkEventButton& press = last_press_->button;
        gtk_window_begin_move_drag(window, static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                                   static_cast<gint>(press.y_root), press.time);
      }
      return;
  }
}

void GtkShellWindow::message_box(bool confirm, const std::string& text, std::function<void(bool)> answered) {
  GtkWidget* box =
      gtk_message_dialog_new(window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                             confirm ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s", text.c_str());
  // The page's questions are written for confirm()'s two answers, "OK" and "Cancelar": the buttons say so.
  if (confirm) {
    gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancelar", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  }
  gtk_window_set_title(GTK_WINDOW(box), context_.product_name.c_str());
  auto* pending = new std::function<void(bool)>(std::move(answered));
  g_signal_connect_data(
      box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
        auto& answer = *static_cast<std::function<void(bool)>*>(data);
        if (answer) {
          auto once = std::move(answer);
          answer = nullptr;  // answered once, also if the box is destroyed afterwards
          once(response == GTK_RESPONSE_OK);
        }
        gtk_widget_destroy(GTK_WIDGET(dialog));
      }),
      pending, [](gpointer data, GClosure*) { delete static_cast<std::function<void(bool)>*>(data); },
      G_CONNECT_DEFAULT);
  gtk_widget_show(box);
}

void GtkShellWindow::show_window() {
  if (window_ == nullptr) return;
  gtk_widget_show(window_);
  gtk_window_deiconify(GTK_WINDOW(window_));
  gtk_window_present(GTK_WINDOW(window_));
}

void GtkShellWindow::open_external(const std::string& url) { open_externally(url.c_str()); }

void GtkShellWindow::show_as_configured() {
  const WindowConfig& config = context_.windows.front();
  if (window_ == nullptr || !config.visible) return;
  gtk_widget_show_all(window_);
  if (config.focus) gtk_window_present(GTK_WINDOW(window_));
}

void GtkShellWindow::run_loop() {
  if (window_ != nullptr) gtk_main();
}

void GtkShellWindow::add_view(GtkWidget* view) { gtk_container_add(GTK_CONTAINER(window_), view); }

void GtkShellWindow::remember_press(const GdkEventButton* press) {
  if (last_press_ != nullptr) gdk_event_free(last_press_);
  last_press_ = gdk_event_copy(reinterpret_cast<const GdkEvent*>(press));
}

// The window manager's close: the page may first save what it has not yet saved, and then closes the window
// itself; a page that does not do so in time is closed anyway.
gboolean GtkShellWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (self->closing_) return FALSE;
  if (self->close_grace_ != 0) return TRUE;  // already asked; the grace time runs
  if (!self->events_.close_requested()) return FALSE;
  self->close_grace_ = g_timeout_add(
      kCloseGraceMs,
      [](gpointer d) -> gboolean {
        auto* window = static_cast<GtkShellWindow*>(d);
        window->close_grace_ = 0;
        window->closing_ = true;
        if (window->window_ != nullptr) gtk_window_close(GTK_WINDOW(window->window_));
        return G_SOURCE_REMOVE;
      },
      self);
  return TRUE;
}

void GtkShellWindow::on_window_destroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (self->close_grace_ != 0) g_source_remove(std::exchange(self->close_grace_, 0));
  self->window_ = nullptr;
  // The only window has closed: the loop ends.
  self->events_.window_closed();
  gtk_main_quit();
}

// --- dialogs ---

namespace {

DialogChoice choice_of(GtkFileChooser* chooser) {
  GFile* file = gtk_file_chooser_get_file(chooser);
  if (file == nullptr) return DialogChoice{std::nullopt, "the dialog gave no location"};
  DialogChoice choice;
  if (gchar* path = g_file_get_path(file)) {
    choice.local_path = std::filesystem::path(path);
    g_free(path);
  } else {
    gchar* uri = g_file_get_uri(file);
    choice.error = std::string("the chosen location is not a local file path: ") + (uri != nullptr ? uri : "");
    g_free(uri);
  }
  g_object_unref(file);
  return choice;
}

}  // namespace

std::optional<DialogChoice> GtkDialogs::run_chooser(std::function<GtkFileChooserNative*(GtkWindow*)> make) {
  if (window_.on_main_thread()) {
    GtkFileChooserNative* chooser = make(window_.window());
    std::optional<DialogChoice> result;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
      result = choice_of(GTK_FILE_CHOOSER(chooser));
    }
    g_object_unref(chooser);
    return result;
  }
  auto promise = std::make_shared<std::promise<std::optional<DialogChoice>>>();
  auto future = promise->get_future();
  window_.on_main([make = std::move(make), promise](GtkShellWindow& window) {
    GtkFileChooserNative* chooser = make(window.window());
    auto* held = new std::shared_ptr<std::promise<std::optional<DialogChoice>>>(promise);
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
          auto& p = *static_cast<std::shared_ptr<std::promise<std::optional<DialogChoice>>>*>(data);
          std::optional<DialogChoice> result;
          if (response == GTK_RESPONSE_ACCEPT) result = choice_of(GTK_FILE_CHOOSER(dialog));
          try {
            p->set_value(std::move(result));
          } catch (const std::future_error&) {
          }
          g_object_unref(dialog);
        }),
        held,
        [](gpointer data, GClosure*) {
          delete static_cast<std::shared_ptr<std::promise<std::optional<DialogChoice>>>*>(data);
        },
        G_CONNECT_DEFAULT);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  });
  return future.get();
}

std::optional<DialogChoice> GtkDialogs::pick_folder(const FolderDialogOptions& options) {
  return run_chooser([options](GtkWindow* parent) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        options.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    return chooser;
  });
}

std::optional<DialogChoice> GtkDialogs::save_file(const SaveDialogOptions& options) {
  return run_chooser([options](GtkWindow* parent) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(options.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
    if (!options.filter_extensions.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, options.filter_name.c_str());
      for (const auto& ext : options.filter_extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      gtk_file_chooser_add_filter(fc, filter);  // takes the floating reference
    }
    if (options.folder) gtk_file_chooser_set_current_folder(fc, options.folder->c_str());
    if (options.file_name) gtk_file_chooser_set_current_name(fc, options.file_name->c_str());
    return chooser;
  });
}

}  // namespace velkor::shell::gtk
