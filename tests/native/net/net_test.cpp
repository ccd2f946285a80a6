// The download allow-list, URLs in normal form, status texts, and the HTTP client against the loopback
// stand-in of the download service (HTTP and HTTPS with a test CA).

#include <gtest/gtest.h>

#include <stdexcept>

#include "net/download_url.h"
#include "net/http_client.h"
#include "support/download_stand_in.h"
#include "support/failure_text.h"
#include "support/temp_folder.h"

namespace velkor::net {
namespace {

using testing::failure_text;

std::string refusal(const std::string& host) {
  return "Host de download não permitido: " + host +
         ". Hosts permitidos: api.adoptium.net, github.com, raw.githubusercontent.com, objects.githubusercontent.com, "
         "release-assets.githubusercontent.com, api.velkor.ai, api-beta.velkor.ai, api-dev.velkor.ai, files.velkor.ai, "
         "downloads.velkor.ai, storage.googleapis.com, storage.velkor.ai, localhost, 127.0.0.1";
}

TEST(CheckDownloadUrl, OnlyTheHostDecides) {
  const std::pair<const char*, const char*> accepted[] = {
      {"HTTPS://API.Adoptium.NET/v3/x?a=b", "https://api.adoptium.net/v3/x?a=b"},
      {"https://github.com:8443/a/./b/../c", "https://github.com:8443/a/c"},
      {"http://127.0.0.1:9/x", "http://127.0.0.1:9/x"},
      {"http://%6Cocalhost/x", "http://localhost/x"},
      // Any scheme passes the check; the client refuses what it does not speak.
      {"file://localhost/etc/passwd", "file://localhost/etc/passwd"},
  };
  for (const auto& [text, normal] : accepted) EXPECT_EQ(check_download_url(text).text, normal) << text;

  const std::pair<const char*, std::string> refused[] = {
      {"api.adoptium.net/x", "URL inválida: mismatch"},
      {"http://a b/", "URL inválida: leftover"},
      {"https://mirror.github.com/x", refusal("mirror.github.com")},
      {"https://github.com.evil.example/x", refusal("github.com.evil.example")},
      {"https://api.adoptium.net@evil.example/x", refusal("evil.example")},
      {"http://[::1]:8080/", refusal("[::1]")},
      {"http://2130706433/", refusal("2130706433")},
      {"mailto:a@github.com", refusal("")},
  };
  for (const auto& [text, message] : refused) EXPECT_EQ(failure_text([&] { check_download_url(text); }), message);
}

TEST(Urls, RedirectReferencesResolveAgainstTheAnsweringAddress) {
  const Url base = parse_url("http://127.0.0.1:5/a/b/c?q");
  const std::pair<const char*, const char*> cases[] = {
      {"/x", "http://127.0.0.1:5/x"},
      {"../y", "http://127.0.0.1:5/a/y"},
      {"//localhost/z", "http://localhost/z"},
      {"?k", "http://127.0.0.1:5/a/b/c?k"},
      {"HTTPS://GitHub.com/r", "https://github.com/r"},
  };
  for (const auto& [ref, resolved] : cases) EXPECT_EQ(resolve_url(base, ref).text, resolved) << ref;
  EXPECT_EQ(failure_text<UrlError>([&] { resolve_url(base, "a b"); }), "leftover");
}

TEST(StatusText, CodeAndReasonPhrase) {
  EXPECT_EQ(status_text(404), "404 Not Found");
  EXPECT_EQ(status_text(503), "503 Service Unavailable");
  EXPECT_EQ(status_text(302), "302 Found");
  EXPECT_EQ(status_text(599), "599 <unknown status code>");
  EXPECT_TRUE(is_text_header_value("/a b\tc~"));
  EXPECT_FALSE(is_text_header_value("/caf\xC3\xA9"));
  EXPECT_FALSE(is_text_header_value("a\x7F"));
}

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new testing::TempFolder;
    stand_in_ = new testing::DownloadStandIn(temp_->path() / "stand-in");
  }
  static void TearDownTestSuite() {
    delete stand_in_;
    delete temp_;
  }
  static testing::TempFolder* temp_;
  static testing::DownloadStandIn* stand_in_;
};
testing::TempFolder* HttpClientTest::temp_ = nullptr;
testing::DownloadStandIn* HttpClientTest::stand_in_ = nullptr;

class Recorder final : public ResponseSink {
 public:
  bool want_body = true;
  std::vector<std::string> events;
  bool on_head(const ResponseHead& head) override {
    events.push_back("head " + std::to_string(head.status) +
                     (head.content_length ? " length " + std::to_string(*head.content_length) : ""));
    return want_body;
  }
  void on_body(std::string_view piece) override {
    if (events.back().rfind("body ", 0) != 0) events.push_back("body ");
    events.back() += piece;
  }
};

TEST_F(HttpClientTest, AnswersStreamedAndRedirectsNotFollowed) {
  stand_in_->scenario(R"({"routes":{
    "/plain":{"body":"hello"},
    "/chunked":{"body":"hello world","chunked":true},
    "/moved":{"status":302,"headers":{"Location":"/plain"},"body":"see /plain"},
    "/gone":{"status":410}}})");
  HttpClient client;
  Recorder plain;
  EXPECT_EQ(client.get(stand_in_->http("/plain"), plain).status, 200);
  EXPECT_EQ(plain.events, (std::vector<std::string>{"head 200 length 5", "body hello"}));

  Recorder chunked;
  client.get(stand_in_->http("/chunked"), chunked);
  EXPECT_EQ(chunked.events, (std::vector<std::string>{"head 200", "body hello world"}));

  Recorder moved;
  moved.want_body = false;
  const ResponseHead head = client.get(stand_in_->http("/moved"), moved);
  EXPECT_EQ(head.status, 302);
  ASSERT_NE(head.header("location"), nullptr);
  EXPECT_EQ(*head.header("LOCATION"), "/plain");
  EXPECT_EQ(moved.events, (std::vector<std::string>{"head 302 length 10"}));

  const auto gone = client.get(stand_in_->http("/gone"));
  EXPECT_EQ(gone.head.status, 410);
  EXPECT_EQ(gone.body, "");

  // Nothing was followed, and no header of the program's own was sent.
  EXPECT_EQ(stand_in_->request_urls(), "/plain /chunked /moved /gone");
  for (const auto& request : stand_in_->requests()) {
    std::string names;
    for (const auto& pair : request.find("headers")->as_array()) names += pair.as_array()[0].as_string() + " ";
    EXPECT_EQ(names, "Host Accept ");
  }
}

TEST_F(HttpClientTest, TrustRootsDecideOverHttps) {
  stand_in_->scenario(R"({"routes":{"/x":{"body":"secret"}}})");
  HttpClient trusting(ClientOptions{.trust_roots_pem = stand_in_->ca_pem()});
  EXPECT_EQ(trusting.get(stand_in_->https("/x")).body, "secret");
  // The built-in roots do not hold the test CA.
  HttpClient builtin;
  const std::string failure = failure_text<HttpError>([&] { builtin.get(stand_in_->https("/x")); });
  EXPECT_NE(failure.find(testing::kUntrustedCertificateText), std::string::npos) << failure;
  EXPECT_NE(built_in_trust_roots().find("-----BEGIN CERTIFICATE-----"), std::string_view::npos);
}

TEST_F(HttpClientTest, FailuresCarryTheClientsText) {
  HttpClient client;
  EXPECT_NE(failure_text<HttpError>([&] { client.get("file:///etc/hostname"); }).find("not supported"),
            std::string::npos);
  EXPECT_NE(failure_text<HttpError>([&] { client.get("http://127.0.0.1:1/"); }).find("127.0.0.1"), std::string::npos);
  // An exception of the sink reaches the caller unchanged.
  stand_in_->scenario(R"({"routes":{"/x":{"body":"data"}}})");
  class Throwing final : public ResponseSink {
    bool on_head(const ResponseHead&) override { return true; }
    void on_body(std::string_view) override { throw std::runtime_error("disk full"); }
  } throwing;
  EXPECT_EQ(failure_text<std::runtime_error>([&] { client.get(stand_in_->http("/x"), throwing); }), "disk full");
  // The client is still usable after that.
  EXPECT_EQ(client.get(stand_in_->http("/x")).body, "data");
}

}  // namespace
}  // namespace velkor::net
