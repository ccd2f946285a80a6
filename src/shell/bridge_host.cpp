#include "shell/bridge_host.h"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "base/external_links.h"
#include "shell/app_origin.h"
#include "shell/bridge_script.h"
#include "shell/deep_link.h"
#include "shell/ordered_channel.h"

namespace velkor::shell {
namespace {

constexpr const char* kDeepLinkEvent = "deep-link://new-url";

// A page whose process keeps ending is started again this many times within the span at most: a page that
// cannot live is not started over and over.
constexpr std::size_t kMostPageRestarts = 3;
constexpr std::chrono::seconds kPageRestartSpan{60};

}  // namespace

// What outlives the host for threads that still hold an answer callback or a queued task.
struct BridgeHost::Shared {
  BridgeHost* host = nullptr;  // cleared when the host goes away; read and cleared on the main thread only
  std::atomic<std::uint64_t> generation{1};

  struct PageMessage {
    std::uint64_t generation;
    std::string text;
  };
  std::unique_ptr<OrderedChannel<PageMessage>> page;
  std::unique_ptr<OrderedChannel<MainTask>> tasks;

  // Listeners; `listeners_mutex` also orders a registration's answer before any event sent to it.
  std::mutex listeners_mutex;
  std::map<std::string, std::set<std::int64_t>> page_listeners;
  std::int64_t next_listener = 1;
  std::map<std::string, std::vector<EventListener>> native_listeners;

  void post_page(std::uint64_t gen, std::string text) { page->post(PageMessage{gen, std::move(text)}); }
  void post_task(MainTask task) { tasks->post(std::move(task)); }
};

BridgeHost::BridgeHost(Context context, BuilderSettings settings, std::vector<std::string> deep_links,
                       std::unique_ptr<platform::InstanceServer> server, const BackendFactory& make_backend)
    : context_(std::move(context)),
      settings_(std::move(settings)),
      deep_links_(std::move(deep_links)),
      permissions_(context_.permissions.begin(), context_.permissions.end()),
      shared_(std::make_shared<Shared>()),
      server_(std::move(server)) {
  shared_->host = this;
  WebViewSetup setup;
  setup.context = &context_;
  setup.page_script = page_bridge_script(context_.version, context_.data_folder, settings_.dialogs, settings_.opener);
  setup.external_links = settings_.opener;
  backend_ = make_backend(static_cast<WindowEvents&>(*this), static_cast<WebViewEvents&>(*this), setup);
  if (!backend_.window || !backend_.web_view) throw ShellError("the platform made no window or no web view");
  window_ = backend_.window.get();
  web_view_ = backend_.web_view.get();

  // Both queues are drained on the main thread, each woken once per batch.
  const MainThreadPoster post = window_->main_thread_poster();
  std::weak_ptr<Shared> weak = shared_;
  shared_->page = std::make_unique<OrderedChannel<Shared::PageMessage>>([weak, post] {
    post([weak] {
      if (auto s = weak.lock(); s && s->host) s->host->drain_page();
    });
  });
  shared_->tasks = std::make_unique<OrderedChannel<MainTask>>([weak, post] {
    post([weak] {
      if (auto s = weak.lock(); s && s->host) s->host->drain_tasks();
    });
  });
  if (server_) {
    server_->start([weak](platform::InstanceMessage message) {
      auto shared = weak.lock();
      if (!shared) return;
      shared->post_task([weak, message = std::move(message)]() mutable {
        auto s = weak.lock();
        if (s && s->host) s->host->second_instance(std::move(message));
      });
    });
  }
}

BridgeHost::~BridgeHost() {
  server_.reset();  // no more hand-overs
  shared_->host = nullptr;
  backend_ = Backend{};
}

// --- AppHandle ---

void BridgeHost::emit(std::string_view event, std::string payload_json) noexcept {
  try {
    std::vector<EventListener> natives;
    {
      std::lock_guard lock(shared_->listeners_mutex);
      const auto page = shared_->page_listeners.find(std::string(event));
      if (page != shared_->page_listeners.end() && !page->second.empty()) {
        shared_->post_page(shared_->generation.load(), event_message(event, payload_json));
      }
      const auto native = shared_->native_listeners.find(std::string(event));
      if (native != shared_->native_listeners.end()) natives = native->second;
    }
    for (const auto& listener : natives) {
      try {
        listener(payload_json);
      } catch (...) {
        // A listener's failure is its own; the other listeners still hear the event.
      }
    }
  } catch (...) {
    // A failed emit is dropped.
  }
}

Dialogs& BridgeHost::dialogs() { return window_->dialogs(); }

std::string BridgeHost::package_version() const { return context_.version; }

void BridgeHost::show_main_window() noexcept {
  try {
    on_main([this] {
      if (window_->has_window()) window_->show_window();
    });
  } catch (...) {
  }
}

// --- App ---

void BridgeHost::listen(std::string_view event, EventListener listener) {
  std::lock_guard lock(shared_->listeners_mutex);
  shared_->native_listeners[std::string(event)].push_back(std::move(listener));
}

std::vector<std::string> BridgeHost::deep_link_current() { return deep_links_; }

int BridgeHost::run(RunHandler on_event) {
  if (ran_) throw ShellError("the application has already run");
  ran_ = true;
  on_event_ = std::move(on_event);
  if (settings_.setup) settings_.setup(*this);
  web_view_->load_page();
  window_->show_as_configured();
  deliver(RunEvent::Ready);
  window_->run_loop();
  // Answers that could not reach the page any more are dropped with it.
  shared_->page->take_all();
  deliver(RunEvent::Exit);
  return 0;
}

std::shared_ptr<void> BridgeHost::state_erased(std::type_index type) const { return settings_.states->get(type); }

// --- second starts ---

void BridgeHost::second_instance(platform::InstanceMessage message) {
  if (settings_.deep_link) {
    // The first argument is the other start's program.
    const std::vector<std::string> rest(message.args.empty() ? message.args.begin() : message.args.begin() + 1,
                                        message.args.end());
    const auto links = deep_links_in(rest, context_.deep_link_schemes);
    if (!links.empty()) {
      json::Array urls(links.begin(), links.end());
      emit(kDeepLinkEvent, json::to_compact(json::Value(std::move(urls))));
    }
  }
  if (settings_.on_second_instance) settings_.on_second_instance(*this, std::move(message.args), message.cwd);
}

// --- main-thread work ---

void BridgeHost::on_main(MainTask task) {
  if (window_->on_main_thread()) {
    task();
  } else {
    shared_->post_task(std::move(task));
  }
}

void BridgeHost::drain_page() {
  auto messages = shared_->page->take_all();
  if (!window_->has_window()) return;
  const std::uint64_t current = shared_->generation.load();
  std::vector<std::string> texts;
  for (auto& message : messages) {
    if (message.generation != current) continue;  // meant for a page that has since been replaced
    texts.push_back(std::move(message.text));
  }
  if (!texts.empty()) web_view_->deliver_to_page(std::move(texts));
}

void BridgeHost::drain_tasks() {
  for (auto& task : shared_->tasks->take_all()) {
    try {
      task();
    } catch (...) {
    }
  }
}

void BridgeHost::deliver(RunEvent event) {
  if (on_event_) on_event_(*this, event);
}

bool BridgeHost::allowed(const std::string& permission) const { return permissions_.contains(permission); }

// --- the window's news ---

void BridgeHost::page_message(std::string_view text) {
  // Only the program's own page, whose top frame alone has the relay, may call the shell.
  if (!is_below_origin(web_view_->current_page_address(), web_view_->app_origin())) return;
  PageRequest request;
  try {
    request = parse_page_request(text);
  } catch (const BadRequest& e) {
    if (e.id) answer_reject(*e.id, e.text());
    return;
  }
  switch (request.kind) {
    case RequestKind::Invoke:
      return handle_invoke(std::move(request));
    case RequestKind::Listen:
    case RequestKind::Unlisten:
      if (!allowed("event:default")) return answer_reject(request.id, "event listeners are not permitted");
      return handle_listener(request);
    case RequestKind::Window:
      return handle_window_op(request);
    case RequestKind::Confirm:
    case RequestKind::Alert:
      return handle_message_box(request);
    case RequestKind::Open:
      // A mail address that attaches local files would hand them to the mail program: such a link stays shut.
      if (settings_.opener && allowed("opener:default") && !base::mailto_names_attachment(request.name)) {
        window_->open_external(request.name);
      }
      return;
  }
}

void BridgeHost::page_replaced() {
  // A new document: answers and listeners of the one before no longer have a page.
  std::lock_guard lock(shared_->listeners_mutex);
  shared_->generation.fetch_add(1);
  shared_->page_listeners.clear();
}

bool BridgeHost::close_requested() {
  // Only a page that listens can close the window after its last save; any other closes at once.
  {
    std::lock_guard lock(shared_->listeners_mutex);
    const auto page = shared_->page_listeners.find(std::string(kCloseRequestedEvent));
    if (page == shared_->page_listeners.end() || page->second.empty()) return false;
  }
  emit(kCloseRequestedEvent, "null");
  close_waits_for_page_ = true;
  return true;
}

void BridgeHost::page_process_ended() {
  // What the page listened for and what it waits for went with it: answers are dropped, and a close asked for
  // from now on closes at once.
  page_replaced();
  if (!window_->has_window()) return;
  // The page that was to close the window after its last save is gone: the window closes now. A save that
  // reached the native side runs to its end all the same.
  if (close_waits_for_page_) return window_->window_op(WindowOp::Close);
  const auto now = std::chrono::steady_clock::now();
  std::erase_if(page_restarts_, [&](auto at) { return now - at > kPageRestartSpan; });
  if (page_restarts_.size() >= kMostPageRestarts) return;
  page_restarts_.push_back(now);
  web_view_->reload_page(
      page_bridge_script(context_.version, context_.data_folder, settings_.dialogs, settings_.opener, true));
}

void BridgeHost::window_closed() { deliver(RunEvent::ExitRequested); }

// --- the page's requests ---

void BridgeHost::answer_resolve(std::int64_t id, std::string_view value_json) {
  shared_->post_page(shared_->generation.load(), resolve_message(id, value_json));
}

void BridgeHost::answer_reject(std::int64_t id, std::string_view text) {
  shared_->post_page(shared_->generation.load(), reject_message(id, text));
}

void BridgeHost::handle_invoke(PageRequest request) {
  const std::uint64_t gen = shared_->generation.load();
  const std::int64_t id = request.id;
  // Whichever of resolve and reject comes first answers; the call is answered once.
  auto done = std::make_shared<std::atomic<bool>>(false);
  const auto answer_once = [weak = std::weak_ptr<Shared>(shared_), gen, done](std::string message) {
    if (done->exchange(true)) return;
    if (auto shared = weak.lock()) shared->post_page(gen, std::move(message));
  };
  Invocation invocation;
  invocation.command = request.name;
  invocation.args = std::move(request.args);
  invocation.resolve = [answer_once, id](std::string compact_json) {
    answer_once(resolve_message_reusing(id, std::move(compact_json)));
  };
  invocation.reject = [answer_once, id](std::string failure_text) { answer_once(reject_message(id, failure_text)); };
  const auto reject = invocation.reject;
  bool handled = false;
  try {
    handled = settings_.invoke && settings_.invoke(*this, std::move(invocation));
  } catch (const base::Failure& e) {
    return reject(e.text());
  } catch (const std::exception& e) {
    return reject(e.what());
  } catch (...) {
    return reject("Command " + request.name + " failed");
  }
  if (!handled) reject("Command " + request.name + " not found");
}

void BridgeHost::handle_listener(const PageRequest& request) {
  std::lock_guard lock(shared_->listeners_mutex);
  if (request.kind == RequestKind::Listen) {
    const std::int64_t listener = shared_->next_listener++;
    shared_->page_listeners[request.name].insert(listener);
    answer_resolve(request.id, std::to_string(listener));
  } else {
    auto it = shared_->page_listeners.find(request.name);
    if (it != shared_->page_listeners.end()) it->second.erase(request.listener);
    answer_resolve(request.id, "null");
  }
}

void BridgeHost::handle_window_op(const PageRequest& request) {
  // Each operation with the permission it needs; isMaximized only answers, the others act on the window.
  struct Op {
    const char* permission;
    std::optional<WindowOp> action;
  };
  static const std::map<std::string, Op> kOps = {
      {"minimize", {"window:allow-minimize", WindowOp::Minimize}},
      {"toggleMaximize", {"window:allow-toggle-maximize", WindowOp::ToggleMaximize}},
      {"close", {"window:allow-close", WindowOp::Close}},
      {"isMaximized", {"window:default", std::nullopt}},
      {"startDragging", {"window:allow-start-dragging", WindowOp::StartDragging}}};
  const std::string& name = request.name;
  const Op& op = kOps.at(name);
  if (!allowed(op.permission)) return answer_reject(request.id, "window." + name + " is not permitted");
  if (!window_->has_window()) return answer_reject(request.id, "the window is gone");
  if (!op.action) return answer_resolve(request.id, window_->is_maximized() ? "true" : "false");
  answer_resolve(request.id, "null");
  window_->window_op(*op.action);
}

void BridgeHost::handle_message_box(const PageRequest& request) {
  const bool confirm = request.kind == RequestKind::Confirm;
  if (!settings_.dialogs || !allowed("dialog:default")) {
    if (confirm) answer_reject(request.id, "message boxes are not permitted");
    return;
  }
  std::function<void(bool)> answered;
  if (confirm) {
    answered = [weak = std::weak_ptr<Shared>(shared_), gen = shared_->generation.load(), id = request.id](bool yes) {
      if (auto shared = weak.lock()) shared->post_page(gen, resolve_message(id, yes ? "true" : "false"));
    };
  }
  window_->message_box(confirm, request.name, std::move(answered));
}

}  // namespace velkor::shell
