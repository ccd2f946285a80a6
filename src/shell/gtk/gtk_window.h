#pragma once
// The Linux window: one GtkWindow holding the web view (gtk_web_view.h), its operations, the native message
// boxes and file dialogs, the close handshake with the page and the GTK main loop.

#include <gtk/gtk.h>

#include <memory>
#include <thread>

#include "shell/shell.h"
#include "shell/window.h"

namespace velkor::shell::gtk {

class GtkShellWindow;

class GtkDialogs final : public Dialogs {
 public:
  explicit GtkDialogs(GtkShellWindow& window) : window_(window) {}
  std::optional<DialogChoice> pick_folder(const FolderDialogOptions& options) override;
  std::optional<DialogChoice> save_file(const SaveDialogOptions& options) override;

 private:
  std::optional<DialogChoice> run_chooser(std::function<GtkFileChooserNative*(GtkWindow*)> make);
  GtkShellWindow& window_;
};

class GtkShellWindow final : public Window {
 public:
  /// Makes the window, not yet shown. GTK must have been initialised.
  GtkShellWindow(WindowEvents& events, const Context& context);
  ~GtkShellWindow() override;

  // --- any thread ---
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  MainThreadPoster main_thread_poster() const override;
  Dialogs& dialogs() override { return dialogs_; }
  /// Runs `task` on the main thread with this window, unless the window has gone by then.
  void on_main(std::function<void(GtkShellWindow&)> task);

  // --- main thread ---
  bool has_window() const override { return window_ != nullptr; }
  bool is_maximized() const override;
  void window_op(WindowOp op) override;
  void message_box(bool confirm, const std::string& text, std::function<void(bool)> answered) override;
  void show_window() override;
  void open_external(const std::string& url) override;
  void show_as_configured() override;
  void run_loop() override;

  GtkWindow* window() const { return window_ != nullptr ? GTK_WINDOW(window_) : nullptr; }
  /// Puts the view into the window.
  void add_view(GtkWidget* view);
  /// The view's last button press, from which a window drag starts.
  void remember_press(const GdkEventButton* press);

 private:
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data);
  static void on_window_destroyed(GtkWidget*, gpointer data);

  WindowEvents& events_;
  const Context& context_;
  std::shared_ptr<GtkShellWindow*> alive_;  // cleared when the window goes; posted work checks it
  GtkDialogs dialogs_;
  std::thread::id main_thread_;
  GtkWidget* window_ = nullptr;
  GdkEvent* last_press_ = nullptr;
  bool closing_ = false;   // the window closes now, whoever asks
  guint close_grace_ = 0;  // the time a page asked to close has left, while it runs
};

/// Opens an address of the external schemes (as the list writes them) with the desktop's default handler.
void open_externally(const char* uri);

}  // namespace velkor::shell::gtk
