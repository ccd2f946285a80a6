#pragma once
// The program's one HTTP client (libcurl): HTTP/1.1 over http and https only, server certificates checked
// against the program's built-in trust roots, a connect time limit and an abort when a transfer stalls,
// response bodies streamed to a sink as they arrive, and redirects never followed by the client: each
// caller follows them itself, so every hop can be checked before it is requested. No header of the
// program's own is sent (no User-Agent, no Accept-Encoding: a digest is taken over the bytes as sent).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"

namespace velkor::net {

/// The decoding error of a body that is not the JSON the caller expects.
inline constexpr std::string_view kDecodeErrorText = "error decoding response body";

/// Where a request failed, for a caller that tells the user in its own words.
enum class HttpFault {
  other,
  resolve,  // the server's name could not be resolved (no network, no name server, an unknown name)
  connect,  // no connection: refused, unreachable
  timeout,  // the connect or total time limit, or a stalled transfer
  tls,      // the secure connection failed (handshake, certificate)
};

/// A failure to build the client, connect, send or receive; what() is the client's text.
class HttpError : public base::Failure {
 public:
  explicit HttpError(const std::string& text, HttpFault fault = HttpFault::other)
      : base::Failure(text), fault_(fault) {}
  HttpFault fault() const noexcept { return fault_; }

 private:
  HttpFault fault_;
};

struct ClientOptions {
  /// PEM trust roots; absent: the built-in list.
  std::optional<std::string> trust_roots_pem;
  std::chrono::milliseconds connect_timeout{30'000};
  /// A transfer slower than `low_speed_bytes` a second for `low_speed_time` is aborted (a slow but live
  /// download goes on).
  long low_speed_bytes = 1;
  std::chrono::seconds low_speed_time{120};
  /// The whole request, answer included, ends with an error after this long; zero: no total limit (a
  /// transfer sized by its progress, bounded by the stall limit above).
  std::chrono::milliseconds total_timeout{0};
};

/// The limits of a small answer that a user waits for (a feed, a metadata query): seconds in all, and
/// aborted at once when it stalls.
inline ClientOptions quick_request_options() {
  ClientOptions options;
  options.connect_timeout = std::chrono::milliseconds(10'000);
  options.low_speed_bytes = 1;
  options.low_speed_time = std::chrono::seconds(10);
  options.total_timeout = std::chrono::milliseconds(20'000);
  return options;
}

/// The limits of a large download (a runtime, an installer): no total limit short of an hour, aborted when
/// it stalls below a kilobyte a second for half a minute.
inline ClientOptions large_download_options() {
  ClientOptions options;
  options.connect_timeout = std::chrono::milliseconds(15'000);
  options.low_speed_bytes = 1024;
  options.low_speed_time = std::chrono::seconds(30);
  options.total_timeout = std::chrono::milliseconds(60LL * 60 * 1000);
  return options;
}

struct ResponseHead {
  int status = 0;
  /// The length that the answer announces; absent when it announces none.
  std::optional<std::uint64_t> content_length;
  /// Names and values as received, in order.
  std::vector<std::pair<std::string, std::string>> headers;
  /// The first header of that name (ASCII case ignored), or nullptr.
  const std::string* header(std::string_view name) const;
};

/// Receives one answer. Exceptions thrown here end the transfer and reach the caller of get() unchanged.
class ResponseSink {
 public:
  virtual ~ResponseSink() = default;
  /// The final status and headers, before any of the body. false: the body is not wanted and the transfer
  /// ends here without an error.
  virtual bool on_head(const ResponseHead& head) = 0;
  /// One piece of the body, as it arrives.
  virtual void on_body(std::string_view piece) = 0;
};

class HttpClient {
 public:
  /// Throws HttpError.
  explicit HttpClient(ClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// GET of `url` exactly as given. Answers the head (3xx included: nothing is followed). Throws
  /// HttpError. One request at a time per client.
  ResponseHead get(const std::string& url, ResponseSink& sink);

  struct Response {
    ResponseHead head;
    std::string body;
  };
  /// GET with the whole body kept.
  Response get(const std::string& url);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// "404 Not Found": the code, a blank and the standard reason phrase ("<unknown status code>" for a code
/// without one).
std::string status_text(int code);

/// Whether a header value may be used as text: visible ASCII, blanks and tabs only.
bool is_text_header_value(std::string_view value) noexcept;
/// The text of a header value that fails is_text_header_value.
inline constexpr std::string_view kHeaderNotTextError = "failed to convert header to a str";

/// The program's built-in trust roots (PEM), embedded at build time.
std::string_view built_in_trust_roots() noexcept;

}  // namespace velkor::net
