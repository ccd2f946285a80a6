#include "net/http_client.h"

#include <curl/curl.h>

#include <exception>
#include <mutex>

#include "base/ascii.h"

namespace velkor::net {

namespace {

// Bigger pieces than libcurl's default of 16 KB: each piece is written, hashed and reported once.
constexpr long kBufferSize = 256 * 1024;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header line as curl hands it, without its CR LF. Only the line break goes: a line of blanks is no empty
// line, which would end the head.
std::string_view without_line_break(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

// HTTP's optional white space around a header's name and value is spaces and tabs only; other bytes (a
// no-break space of a value, say) belong to the value.
std::string_view trim_spaces_and_tabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

HttpFault fault_of(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpFault::resolve;
    case CURLE_COULDNT_CONNECT:
      return HttpFault::connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFault::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
      return HttpFault::tls;
    default:
      return HttpFault::other;
  }
}

class BufferSink final : public ResponseSink {
 public:
  explicit BufferSink(std::string& body) : body_(body) {}
  bool on_head(const ResponseHead&) override { return true; }
  void on_body(std::string_view piece) override { body_.append(piece); }

 private:
  std::string& body_;
};

}  // namespace

const std::string* ResponseHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (base::ascii_iequals(key, name)) return &value;
  }
  return nullptr;
}

struct HttpClient::Impl {
  CURL* curl = nullptr;
  ClientOptions options;
  char error[CURL_ERROR_SIZE] = {};

  // One transfer's state, read by the callbacks.
  ResponseSink* sink = nullptr;
  ResponseHead head;
  bool head_sent = false;
  bool body_declined = false;
  std::exception_ptr sink_error;

  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
  }

  void send_head() {
    head_sent = true;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    head.status = static_cast<int>(code);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
      head.content_length = static_cast<std::uint64_t>(length);
    }
    body_declined = !sink->on_head(head);
  }

  static size_t on_header(char* data, size_t size, size_t count, void* self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    const size_t total = size * count;
    const std::string_view line = without_line_break(std::string_view(data, total));
    try {
      if (line.substr(0, 5) == "HTTP/") {
        // A new answer starts (an interim 1xx answer came before): its headers replace any earlier ones.
        self->head = ResponseHead{};
      } else if (line.empty()) {
        long code = 0;
        curl_easy_getinfo(self->curl, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200 && !self->head_sent) {
          self->send_head();
          if (self->body_declined) return 0;
        }
      } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        self->head.headers.emplace_back(std::string(trim_spaces_and_tabs(line.substr(0, colon))),
                                        std::string(trim_spaces_and_tabs(line.substr(colon + 1))));
      }
    } catch (...) {
      self->sink_error = std::current_exception();
      return 0;
    }
    return total;
  }

  static size_t on_body(char* data, size_t size, size_t count, void* self_ptr) {
    auto* self = static_cast<Impl*>(self_ptr);
    const size_t total = size * count;
    try {
      if (!self->head_sent) {
        self->send_head();
        if (self->body_declined) return 0;
      }
      self->sink->on_body(std::string_view(data, total));
    } catch (...) {
      self->sink_error = std::current_exception();
      return 0;
    }
    return total;
  }
};

HttpClient::HttpClient(ClientOptions options) : impl_(std::make_unique<Impl>()) {
  global_init();
  impl_->options = std::move(options);
  impl_->curl = curl_easy_init();
  if (!impl_->curl) throw HttpError("Falha ao iniciar o cliente HTTP.");
  CURL* c = impl_->curl;
  bool ok = true;
  auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
  set(curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L));
  set(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  set(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(impl_->options.connect_timeout.count())));
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, impl_->options.low_speed_bytes));
  set(curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(impl_->options.low_speed_time.count())));
  set(curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(impl_->options.total_timeout.count())));
  set(curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kBufferSize));
  set(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->error));
  set(curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Impl::on_header));
  set(curl_easy_setopt(c, CURLOPT_HEADERDATA, impl_.get()));
  set(curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::on_body));
  set(curl_easy_setopt(c, CURLOPT_WRITEDATA, impl_.get()));
  // Only the built-in roots (or the ones given): never the system's folder of certificates.
  const std::string_view roots =
      impl_->options.trust_roots_pem ? std::string_view(*impl_->options.trust_roots_pem) : built_in_trust_roots();
  curl_blob blob{const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_COPY};
  set(curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob));
  // A TLS layer without a folder of certificates (Windows' Schannel) answers that the option is not built in:
  // there is then no folder to turn off.
  const CURLcode no_folder = curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  set(no_folder == CURLE_NOT_BUILT_IN ? CURLE_OK : no_folder);
  set(curl_easy_setopt(c, CURLOPT_CAINFO, nullptr));
  if (!ok) throw HttpError("Falha ao configurar o cliente HTTP.");
}

HttpClient::~HttpClient() = default;

ResponseHead HttpClient::get(const std::string& url, ResponseSink& sink) {
  Impl& s = *impl_;
  s.sink = &sink;
  s.head = ResponseHead{};
  s.head_sent = false;
  s.body_declined = false;
  s.sink_error = nullptr;
  s.error[0] = '\0';
  curl_easy_setopt(s.curl, CURLOPT_URL, url.c_str());
  const CURLcode code = curl_easy_perform(s.curl);
  if (s.sink_error) std::rethrow_exception(s.sink_error);
  if (code != CURLE_OK && !(s.body_declined && code == CURLE_WRITE_ERROR)) {
    throw HttpError(s.error[0] != '\0' ? std::string(s.error) : std::string(curl_easy_strerror(code)), fault_of(code));
  }
  if (!s.head_sent) s.send_head();  // an answer without a body
  return s.head;
}

HttpClient::Response HttpClient::get(const std::string& url) {
  Response response;
  BufferSink sink(response.body);
  response.head = get(url, sink);
  return response;
}

}  // namespace velkor::net
