// The tests' web view (test_page_view.h).

#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include "shell/windows/test_page_view.h"

#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/environment.h"
#include "shell/app_origin.h"

namespace velkor::shell::windows {
namespace {

constexpr const char* kVariable = "VELKOR_TEST_PAGE";
constexpr DWORD kTokenWaitMs = 10'000;
constexpr std::uint32_t kLargestFrame = 1u << 30;

bool send_all(SOCKET socket, const char* data, std::size_t size) {
  while (size > 0) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 20));
    const int sent = ::send(socket, data, chunk, 0);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool receive_all(SOCKET socket, char* data, std::size_t size) {
  while (size > 0) {
    const int chunk = static_cast<int>(std::min<std::size_t>(size, 1u << 20));
    const int got = ::recv(socket, data, chunk, 0);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool send_frame(SOCKET socket, const std::string& text) {
  if (text.size() > kLargestFrame) return false;
  const auto size = static_cast<std::uint32_t>(text.size());
  const unsigned char head[4] = {static_cast<unsigned char>(size >> 24), static_cast<unsigned char>(size >> 16),
                                 static_cast<unsigned char>(size >> 8), static_cast<unsigned char>(size)};
  return send_all(socket, reinterpret_cast<const char*>(head), sizeof head) && send_all(socket, text.data(), size);
}

std::optional<std::string> receive_frame(SOCKET socket) {
  unsigned char head[4];
  if (!receive_all(socket, reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  const std::uint32_t size = (std::uint32_t{head[0]} << 24) | (std::uint32_t{head[1]} << 16) |
                             (std::uint32_t{head[2]} << 8) | std::uint32_t{head[3]};
  if (size > kLargestFrame) return std::nullopt;
  std::string text(size, '\0');
  if (!receive_all(socket, text.data(), size)) return std::nullopt;
  return text;
}

class TestPageView final : public WebView {
 public:
  TestPageView(Win32Window& window, WebViewEvents& events, const WebViewSetup& setup, const TestPage& page)
      : events_(events),
        poster_(window.main_thread_poster()),
        page_address_(std::string(kWindowsAppOrigin) + "/" + setup.context->windows.front().url) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw ShellError("a página de teste: o Winsock não iniciou");
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(page.port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (socket_ == INVALID_SOCKET || ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close();
      throw ShellError("a página de teste não atende em 127.0.0.1:" + std::to_string(page.port));
    }
    // Nothing crosses before the other end has shown the token that only the test's own environment holds.
    DWORD wait = kTokenWaitMs;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    const std::optional<std::string> token = receive_frame(socket_);
    if (!token || *token != page.token) {
      close();
      throw ShellError("a página de teste em 127.0.0.1:" + std::to_string(page.port) + " não se identificou");
    }
    wait = 0;
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    // What a web view injects into the page, the page gets first.
    if (!send_frame(socket_, setup.page_script)) {
      close();
      throw ShellError("a página de teste fechou a conexão");
    }
    writer_ = std::thread([this] { write_loop(); });
  }

  ~TestPageView() override {
    *alive_ = nullptr;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    ::shutdown(socket_, SD_BOTH);  // ends a read or a write under way
    if (writer_.joinable()) writer_.join();
    if (reader_.joinable()) reader_.join();
    close();
  }

  std::string_view app_origin() const override { return kWindowsAppOrigin; }
  std::string current_page_address() const override { return address_; }

  void deliver_to_page(std::vector<std::string> messages) override {
    {
      std::lock_guard lock(mutex_);
      for (auto& message : messages) outgoing_.push_back(std::move(message));
    }
    ready_.notify_all();
  }

  void load_page() override {
    if (reader_.joinable()) return;  // the test's page is loaded once
    address_ = page_address_;
    events_.page_replaced();
    reader_ = std::thread([this] { read_loop(); });
  }

  void reload_page(std::string page_script) override {
    address_ = page_address_;
    events_.page_replaced();
    deliver_to_page({std::move(page_script)});
  }

 private:
  // The page's messages, each handed to the main thread in the order they came.
  void read_loop() {
    const std::weak_ptr<TestPageView*> alive = alive_;
    while (std::optional<std::string> text = receive_frame(socket_)) {
      poster_([alive, text = std::move(*text)] {
        auto self = alive.lock();
        if (!self || !*self) return;
        TestPageView& view = **self;
        if (!text.empty()) return view.events_.page_message(text);
        view.address_.clear();  // the page is gone until it is loaded again
        view.events_.page_process_ended();
      });
    }
  }

  // Messages for the page leave in order on a thread of their own, so that a large one never holds up the
  // main thread while the test reads it.
  void write_loop() {
    for (;;) {
      std::string message;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !outgoing_.empty(); });
        if (outgoing_.empty()) return;
        message = std::move(outgoing_.front());
        outgoing_.pop_front();
      }
      if (!send_frame(socket_, message)) return;
    }
  }

  void close() {
    if (socket_ != INVALID_SOCKET) ::closesocket(socket_);
    socket_ = INVALID_SOCKET;
    ::WSACleanup();
  }

  WebViewEvents& events_;
  MainThreadPoster poster_;
  std::string page_address_;
  std::string address_;  // empty until the page is loaded
  std::shared_ptr<TestPageView*> alive_ = std::make_shared<TestPageView*>(this);
  SOCKET socket_ = INVALID_SOCKET;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> outgoing_;
  bool stopping_ = false;
  std::thread reader_;
  std::thread writer_;
};

}  // namespace

std::optional<TestPage> test_page_from_environment() {
  const std::optional<std::string> value = platform::env_text(kVariable);
  if (!value) return std::nullopt;
  const std::size_t colon = value->find(':');
  TestPage page;
  const char* end = value->data() + (colon == std::string::npos ? value->size() : colon);
  const auto [stop, error] = std::from_chars(value->data(), end, page.port);
  if (colon == std::string::npos || error != std::errc() || stop != end || page.port == 0 ||
      colon + 1 == value->size()) {
    throw ShellError(std::string(kVariable) + " não é da forma <porta>:<senha>");
  }
  page.token = value->substr(colon + 1);
  return page;
}

std::unique_ptr<WebView> make_test_page_view(Win32Window& window, WebViewEvents& events, const WebViewSetup& setup,
                                             const TestPage& page) {
  return std::make_unique<TestPageView>(window, events, setup, page);
}

}  // namespace velkor::shell::windows
