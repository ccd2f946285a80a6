// The Java download against the loopback stand-in of the download service: metadata answers, redirects,
// body and checksum, extraction refusals, installation; every failure sends one "failed" event and leaves
// no staging folder behind.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>

#include <wincrypt.h>
#endif

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>

#include "archive_maker.h"
#include "java_fixture.h"
#include "java_runtime/archive.h"
#include "java_runtime/download.h"
#include "java_runtime/java_status.h"
#include "platform/files.h"
#include "platform/work_area.h"
#include "records/codec.h"
#include "records/java_records.h"
#include "support/discarded.h"
#include "support/download_stand_in.h"
#include "support/failure_text.h"
#include "support/fake_app.h"

namespace velkor::java_runtime {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveEntry;
using testing::failure_text;
using testing::make_archive;
using testing::read_bytes;
using testing::write_bytes;

// The runtime of this system's download: its asset, archive form and program.
#ifdef _WIN32
constexpr char kOs[] = "windows";
constexpr char kFormat[] = "zip";
#else
constexpr char kOs[] = "linux";
constexpr char kFormat[] = "tar.gz";
#endif
const std::string kQuery =
    "/v3/assets/latest/21/hotspot?architecture=x64&image_type=jdk&jvm_impl=hotspot&os=" + std::string(kOs) +
    "&vendor=eclipse";
const std::string kSep(1, static_cast<char>(fs::path::preferred_separator));

/// A fake runtime's program inside an archive: the fake program and its recipe beside it.
std::vector<ArchiveEntry> fake_java_entries(const std::string& folder, const std::string& version = "21.0.5") {
  const std::string program = folder + testing::kJavaProgram;
  return {{program, read_bytes(VELKOR_FAKE_PROGRAM), 0755},
          {program + ".fake", testing::fake_java_recipe(version).text()}};
}

/// `text` with the characters that a regular expression reads specially escaped.
std::string regex_literal(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}
constexpr char kFailedNulls[] =
    R"(,"sourceUrl":null,"destinationPath":null,"downloadedBytes":null,"totalBytes":null,"percent":null})";

std::string sha256_hex(const fs::path& file) {
  // The stand-in computes the same; here it is computed independently through the system's own means (on
  // Windows the older CryptoAPI, not the CNG calls the program makes).
#ifdef _WIN32
  const std::string bytes = read_bytes(file);
  unsigned char digest[32] = {};
  DWORD size = sizeof digest;
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  const bool done =
      ::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
      ::CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
      ::CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0) &&
      ::CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
  if (hash) ::CryptDestroyHash(hash);
  if (provider) ::CryptReleaseContext(provider, 0);
  if (!done) throw std::runtime_error("the CryptoAPI hash failed");
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  return hex;
#else
  const std::string command = "/usr/bin/sha256sum '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[65] = {};
  if (!pipe || std::fread(buffer, 1, 64, pipe) != 64) throw std::runtime_error("sha256sum failed");
  ::pclose(pipe);
  return std::string(buffer, 64);
#endif
}

class DownloadTest : public testing::JavaFixture {
 protected:
  static void SetUpTestSuite() {
    suite_temp_ = new testing::TempFolder;
    stand_in_ = new testing::DownloadStandIn(suite_temp_->path() / "stand-in");
  }
  static void TearDownTestSuite() {
    delete stand_in_;
    delete suite_temp_;
  }

  DownloadSettings settings() {
    DownloadSettings s;
    s.api_base_url = stand_in_->http();
    s.os = kOs;
    s.archive_extension = "." + std::string(kFormat);
    return s;
  }
  std::unique_ptr<JavaHost> host() { return route_host(); }
  /// The route's "file" of `archive`.
  std::string served(const fs::path& archive) { return stand_in_->served_file(archive); }

  /// A good runtime archive (a top folder with bin/java, executable, and a release file).
  fs::path good_archive(const std::string& version = "21.0.5") {
    const fs::path file = temp_ / ("jdk-" + version + "." + kFormat);
    std::vector<ArchiveEntry> entries = {{"jdk-21.0.5+11/", "", 0755, ArchiveEntry::Folder}};
    for (auto& entry : fake_java_entries("jdk-21.0.5+11/bin/", version)) entries.push_back(std::move(entry));
    entries.push_back({"jdk-21.0.5+11/release", "JAVA_VERSION=\"" + version + "\"\n"});
    entries.push_back({"jdk-21.0.5+11/legal/LICENSE", "license", 0644, ArchiveEntry::Link, "../release"});
    make_archive(file, kFormat, entries);
    return file;
  }

  /// The scenario: the assets API names `link`; extra routes as given (JSON members).
  void serve(const std::string& link, const fs::path& file, const std::string& routes,
             const std::string& checksum_json = "") {
    stand_in_->scenario(R"({"routes":{")" + kQuery.substr(0, kQuery.find('?')) + R"(":{"assets":{"os":")" + kOs +
                        R"(","link":")" + link + R"(","file":")" + stand_in_->served_file(file) + "\"" + checksum_json +
                        "}}" + (routes.empty() ? "" : "," + routes) + "}}");
  }

  /// Runs the command with a fresh window handle; answers its failure text, or "<no failure>".
  std::string run(const DownloadSettings& s) {
    app_ = std::make_unique<testing::FakeApp>();
    return failure_text([&] { java_download(*app_, *host(), s); });
  }
  std::vector<testing::EmittedEvent> events() { return app_->events(); }
  /// Asserts the run ended with exactly one failed event carrying `message`, and nothing of the download left.
  void expect_failed_cleanly(const std::string& message) {
    const auto all = events();
    ASSERT_FALSE(all.empty());
    records::DesktopJavaDownloadProgressEvent failed_event;
    failed_event.stage = "failed";
    failed_event.message = message;
    EXPECT_EQ(all.back().payload, records::to_compact_json(failed_event));
    EXPECT_NE(all.back().payload.find(kFailedNulls), std::string::npos);
    int failed = 0;
    for (const auto& e : all) failed += e.payload.find(R"("stage":"failed")") != std::string::npos;
    EXPECT_EQ(failed, 1);
    std::error_code ec;
    for (fs::directory_iterator it(runtime(), ec), end; !ec && it != end; it.increment(ec)) {
      EXPECT_EQ(it->path().filename().string().rfind("java-staging-", 0), std::string::npos) << it->path();
    }
  }

  static testing::TempFolder* suite_temp_;
  static testing::DownloadStandIn* stand_in_;
  std::unique_ptr<testing::FakeApp> app_ = std::make_unique<testing::FakeApp>();
};
testing::TempFolder* DownloadTest::suite_temp_ = nullptr;
testing::DownloadStandIn* DownloadTest::stand_in_ = nullptr;

TEST_F(DownloadTest, DownloadsVerifiesAndInstallsTheRuntime) {
  // A runtime installed before, and a selection of another one.
  write_bytes(runtime() / "java" / "old-file", "old");
  write_java_selection(temp_ / "elsewhere" / "bin" / testing::kJavaProgram);
  // What a download that stopped midway left while it was removing its staging folder.
  write_bytes(runtime() / ".discarded-java-staging-1" / "java-21-2.tar.gz", "left behind");
  const fs::path archive = good_archive();
  const std::string size = std::to_string(fs::file_size(archive));
  serve(stand_in_->http("/mirror/a"), archive,
        R"("/mirror/a":{"status":302,"headers":{"Location":"../files/b"}},)"
        R"("/files/b":{"status":307,"headers":{"Location":")" +
            stand_in_->http("/jdk.tar.gz") +
            R"("}},)"
            R"("/jdk.tar.gz":{"file":")" +
            served(archive) + "\"}");

  const records::DesktopJavaStatus status = java_download(*app_, *host(), settings());

  // The new runtime is the selection, examined once as manual, and in use.
  const fs::path managed = runtime() / "java";
  EXPECT_EQ(status.status, "ready");
  ASSERT_EQ(status.detected.size(), 1u);
  EXPECT_EQ(status.detected[0].source, "manual");
  EXPECT_EQ(status.detected[0].path, (managed / "bin" / testing::kJavaProgram).string());
  EXPECT_EQ(status.detected[0].javaHome, managed.string());
  EXPECT_EQ(read_bytes(runtime() / "java-selection.json"),
            "{\n  \"selected_path\": \"" + testing::json_path(managed / "bin" / testing::kJavaProgram) + "\"\n}");
  EXPECT_TRUE(fs::exists(managed / "release"));
  EXPECT_FALSE(fs::exists(managed / "old-file"));
  EXPECT_FALSE(fs::exists(managed / "legal" / "LICENSE")) << "links are never created";
#ifndef _WIN32
  EXPECT_NE(fs::status(managed / "bin" / "java").permissions() & fs::perms::owner_exec, fs::perms::none);
#endif
  // The staging folder, the archive and the old runtime go on a thread of their own.
  std::vector<std::string> left;
  for (const fs::path& entry : testing::entries_after_discards(runtime())) left.push_back(entry.filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"java", "java-selection.json"}));

  // The requests: the query as documented, then each hop, and no header of the program's own.
  EXPECT_EQ(stand_in_->request_urls(), kQuery + " /mirror/a /files/b /jdk.tar.gz");
  for (const auto& request : stand_in_->requests()) {
    EXPECT_EQ(request.find("headers")->as_array().size(), 2u);  // Host and Accept
  }

  // The events, field by field.
  const auto all = events();
  ASSERT_GE(all.size(), 6u);
  for (const auto& e : all) EXPECT_EQ(e.name, "velkor://java-download-progress");
  const std::regex archive_path(regex_literal(runtime().string() + kSep) + "java-staging-[0-9a-f-]{36}" +
                                regex_literal(kSep) + "java-21-[0-9a-f-]{36}" +
                                regex_literal("." + std::string(kFormat)));
  const json::Value first = json::parse(all[0].payload);
  const std::string archive_text = first.find("destinationPath")->as_string();
  EXPECT_TRUE(std::regex_match(archive_text, archive_path)) << archive_text;
  const std::string staging_text = fs::path(archive_text).parent_path().string();
  EXPECT_NE(fs::path(archive_text).filename().string().substr(8, 36),
            fs::path(staging_text).filename().string().substr(13));
  const std::string archive_json = testing::json_text(archive_text);
  const std::string staging_json = testing::json_text(staging_text);
  const std::string link = stand_in_->http("/mirror/a");
  const std::string final_url = stand_in_->http("/jdk.tar.gz");
  EXPECT_EQ(all[0].payload,
            R"({"stage":"resolving","message":"Resolvendo URL oficial do Java (Adoptium).","sourceUrl":")" + link +
                R"(","destinationPath":")" + archive_json +
                R"(","downloadedBytes":0,"totalBytes":null,"percent":0.0})");
  std::size_t i = 1;
  std::uint64_t previous = 0;
  for (; i < all.size() && all[i].payload.find(R"("stage":"downloading")") != std::string::npos; ++i) {
    const json::Value e = json::parse(all[i].payload);
    EXPECT_EQ(e.find("sourceUrl")->as_string(), final_url);
    EXPECT_EQ(e.find("totalBytes")->as_uint(), fs::file_size(archive));
    EXPECT_GT(e.find("downloadedBytes")->as_uint(), previous);
    previous = e.find("downloadedBytes")->as_uint();
  }
  ASSERT_GE(i, 2u) << "at least one downloading event";
  EXPECT_EQ(all[i - 1].payload,
            R"({"stage":"downloading","message":"Baixando Java 21 oficial (Temurin / Adoptium).","sourceUrl":")" +
                final_url + R"(","destinationPath":")" + archive_json + R"(","downloadedBytes":)" + size +
                R"(,"totalBytes":)" + size + R"(,"percent":100.0})");
  const std::vector<std::string> rest = {
      R"({"stage":"verifying","message":"Validando checksum SHA-256 do pacote Java.","sourceUrl":")" + final_url +
          R"(","destinationPath":")" + archive_json + R"(","downloadedBytes":null,"totalBytes":null,"percent":100.0})",
      R"({"stage":"extracting","message":"Extraindo runtime Java para staging seguro.","sourceUrl":")" + final_url +
          R"(","destinationPath":")" + staging_json + R"(","downloadedBytes":null,"totalBytes":null,"percent":100.0})",
      R"({"stage":"validating","message":"Validando assinatura digital, versão e arquitetura do Java.","sourceUrl":")" +
          final_url + R"(","destinationPath":")" + staging_json +
          testing::json_text(kSep + "jdk-21.0.5+11" + kSep + "bin" + kSep + testing::kJavaProgram) +
          R"(","downloadedBytes":null,"totalBytes":null,"percent":100.0})",
      R"({"stage":"completed","message":"Java 21 oficial instalado e validado com sucesso.","sourceUrl":null,)"
      R"("destinationPath":")" +
          testing::json_path(managed) + R"(","downloadedBytes":null,"totalBytes":null,"percent":100.0})",
  };
  ASSERT_EQ(all.size() - i, rest.size());
  for (std::size_t k = 0; k < rest.size(); ++k) EXPECT_EQ(all[i + k].payload, rest[k]);
}

/// The names in `folder` once the discarded entries are gone, sorted.
std::vector<std::string> names_after_discards(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::path& entry : testing::entries_after_discards(folder)) names.push_back(entry.filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DownloadTest, TheNextStartRemovesWhatStoppedDownloadsLeftAndKeepsOneUnderWay) {
  // A download killed midway: its staging folder with part of the archive, and its claim's lock file, which
  // the system let go when the program ended.
  const fs::path killed = runtime() / "java-staging-00000000-0000-4000-8000-000000000001";
  write_bytes(killed / "java-21-00000000-0000-4000-8000-000000000002.tar.gz", "half an archive");
  write_bytes(platform::claim_file(killed), "");
  // An older program's, which claimed nothing; a replaced runtime not all removed when its program ended.
  write_bytes(runtime() / "java-staging-00000000-0000-4000-8000-000000000003" / "jdk" / "release", "x");
  write_bytes(runtime() / ".discarded-java-old-1" / "bin" / "java", "replaced");
  write_bytes(runtime() / "java" / "release", "the runtime in use");
  // A download under way in another running copy of the program.
  const platform::WorkClaim running =
      platform::WorkArea(runtime()).create("java-staging-00000000-0000-4000-8000-000000000004");
  write_bytes(running.folder() / "java-21-5.tar.gz", "arriving");

  remove_download_leftovers();

  EXPECT_EQ(names_after_discards(runtime()),
            (std::vector<std::string>{"java", "java-staging-00000000-0000-4000-8000-000000000004",
                                      "java-staging-00000000-0000-4000-8000-000000000004.lock"}));
  EXPECT_EQ(read_bytes(running.folder() / "java-21-5.tar.gz"), "arriving");
}

/// A window whose first "downloading" event runs the start-up clean-up, as a second copy of the program
/// starting while this one downloads.
class StartingMidwayApp : public testing::FakeApp {
 public:
  void emit(std::string_view event, std::string payload_json) noexcept override {
    if (!cleaned_ && payload_json.find(R"("stage":"downloading")") != std::string::npos) {
      cleaned_ = true;
      remove_download_leftovers();
    }
    FakeApp::emit(event, std::move(payload_json));
  }
  bool cleaned() const { return cleaned_; }

 private:
  bool cleaned_ = false;
};

TEST_F(DownloadTest, ACleanUpWhileADownloadRunsLeavesItsStagingFolderAlone) {
  const fs::path archive = good_archive();
  serve(stand_in_->http("/jdk"), archive, R"("/jdk":{"file":")" + served(archive) + "\"}");
  StartingMidwayApp app;
  const records::DesktopJavaStatus status = java_download(app, *host(), settings());
  EXPECT_TRUE(app.cleaned());
  EXPECT_EQ(status.status, "ready");
  EXPECT_EQ(names_after_discards(runtime()), (std::vector<std::string>{"java", "java-selection.json"}));
}

TEST_F(DownloadTest, MetadataAnswers) {
  const fs::path archive = good_archive();
  struct Case {
    std::string routes;  // replaces the assets route
    std::string message;
  };
  const std::string api = kQuery.substr(0, kQuery.find('?'));
  const Case cases[] = {
      {R"(")" + api + R"(":{"status":503})",
       "Falha ao consultar metadata do Adoptium (status 503 Service Unavailable)."},
      {R"(")" + api + R"(":{"status":302,"headers":{"Location":"/elsewhere"}})",
       "Falha ao consultar metadata do Adoptium (status 302 Found)."},
      {R"(")" + api + R"(":{"json":[]})", "Resposta do Adoptium sem assets compatíveis."},
      {R"(")" + api + R"(":{"json":{"binary":{}}})", "error decoding response body"},
      {R"(")" + api +
           R"(":{"json":[{"binary":{"package":{"link":"x"}}},{"binary":{"package":{"link":"y","checksum":"z"}}}]})",
       "error decoding response body"},
      {R"(")" + api + R"(":{"body":"[{\"binary\":{\"package\":{\"link\":\"a\",\"link\":\"b\",\"checksum\":\"c\"}}}]"})",
       "error decoding response body"},
      {R"(")" + api + R"(":{"json":[{"binary":{"package":{"link":"https://example.com/jdk.zip","checksum":"c"}}}]})",
       "Host de download não permitido: example.com. Hosts permitidos: api.adoptium.net, github.com, "
       "raw.githubusercontent.com, objects.githubusercontent.com, release-assets.githubusercontent.com, api.velkor.ai, "
       "api-beta.velkor.ai, api-dev.velkor.ai, files.velkor.ai, downloads.velkor.ai, storage.googleapis.com, "
       "storage.velkor.ai, localhost, 127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routes);
    stand_in_->scenario(R"({"routes":{)" + c.routes + "}}");
    EXPECT_EQ(run(settings()), c.message);
    expect_failed_cleanly(c.message);
    // Every one of these fails before any folder is made.
    EXPECT_FALSE(fs::exists(runtime()));
  }
  // The override of the API address must name an allowed host as well.
  DownloadSettings elsewhere = settings();
  elsewhere.api_base_url = "http://example.com:1";
  EXPECT_EQ(run(elsewhere).rfind("Host de download não permitido: example.com. Hosts", 0), 0u);
  // No server where the address points (nothing listens on port 1): said in Portuguese, not in the client's words.
  elsewhere.api_base_url = "http://127.0.0.1:1";
  const std::string unreached =
      "Sem conexão com o servidor 127.0.0.1: a rede não o alcança ou ele recusou a conexão. Confira a conexão com a "
      "internet e tente baixar o Java 21 de novo.";
  EXPECT_EQ(run(elsewhere), unreached);
  expect_failed_cleanly(unreached);
}

TEST_F(DownloadTest, Redirects) {
  const fs::path archive = good_archive();
  // /r/N redirects to /r/N+1 up to /r/<hops>, which serves the archive.
  auto chain = [&](int hops, const std::string& last_location = "") {
    std::string routes;
    for (int n = 0; n < hops; ++n) {
      const std::string next =
          (n + 1 == hops && !last_location.empty()) ? last_location : "/r/" + std::to_string(n + 1);
      routes += R"("/r/)" + std::to_string(n) + R"(":{"status":302,"headers":{"Location":")" + next + R"("}},)";
    }
    routes += R"("/r/)" + std::to_string(hops) + R"(":{"file":")" + served(archive) + "\"}";
    serve(stand_in_->http("/r/0"), archive, routes);
  };
  chain(8);
  EXPECT_EQ(run(settings()), "<no failure>");
  EXPECT_EQ(stand_in_->requests().size(), 10u);  // the query and nine requests of the archive

  chain(9);
  EXPECT_EQ(run(settings()), "Muitos redirecionamentos ao baixar Java (limite: 8).");
  expect_failed_cleanly("Muitos redirecionamentos ao baixar Java (limite: 8).");
  // A 9th hop to a refused host reports the host: its target is checked before the limit.
  chain(9, "http://example.net/x");
  EXPECT_EQ(run(settings()).rfind("Host de download não permitido: example.net. Hosts", 0), 0u);
  EXPECT_EQ(stand_in_->requests().size(), 10u);

  const std::pair<std::string, std::string> bad[] = {
      {R"("/r/0":{"status":301})", "Redirecionamento sem header Location."},
      {R"("/r/0":{"status":302,"headers":{"Location":"/caf\u00e9"}})",
       "Location inválido: failed to convert header to a str"},
      {R"("/r/0":{"status":302,"headers":{"Location":"/a b"}})", "URL de redirecionamento inválida: leftover"},
      {R"("/r/0":{"status":303,"headers":{"Location":"https://github.com.example.org/x"}})",
       "Host de download não permitido: github.com.example.org. Hosts permitidos: api.adoptium.net, github.com, "
       "raw.githubusercontent.com, objects.githubusercontent.com, release-assets.githubusercontent.com, api.velkor.ai, "
       "api-beta.velkor.ai, api-dev.velkor.ai, files.velkor.ai, downloads.velkor.ai, storage.googleapis.com, "
       "storage.velkor.ai, localhost, 127.0.0.1"},
      {R"("/r/0":{"status":404})", "Falha ao baixar Java oficial (status 404 Not Found)."},
      {R"("/r/0":{"status":302,"headers":{"Location":"file://localhost/etc/passwd"}})", ""},
  };
  for (const auto& [route, message] : bad) {
    SCOPED_TRACE(route);
    serve(stand_in_->http("/r/0"), archive, route);
    const std::string failure = run(settings());
    if (message.empty()) {
      // A non-HTTP target passes the host check and is refused by the client.
      EXPECT_NE(failure.find("not supported"), std::string::npos) << failure;
    } else {
      EXPECT_EQ(failure, message);
    }
    expect_failed_cleanly(failure);
  }

  // A protocol-relative Location keeps the scheme and takes the host given.
  serve(stand_in_->http("/r/0"), archive,
        R"("/r/0":{"status":302,"headers":{"Location":"//localhost:)" + stand_in_->http().substr(17) +
            R"(/r/1"}},"/r/1":{"file":")" + served(archive) + "\"}");
  EXPECT_EQ(run(settings()), "<no failure>");
}

TEST_F(DownloadTest, BodyAndChecksum) {
  const fs::path archive = good_archive();
  const std::string digest = sha256_hex(archive);

  // No announced length: downloading events without total or percent.
  serve(stand_in_->http("/a"), archive, R"("/a":{"file":")" + served(archive) + R"(","chunked":true})");
  EXPECT_EQ(run(settings()), "<no failure>");
  bool saw = false;
  for (const auto& e : events()) {
    if (e.payload.find(R"("stage":"downloading")") == std::string::npos) continue;
    saw = true;
    EXPECT_NE(e.payload.find(R"("totalBytes":null,"percent":null})"), std::string::npos) << e.payload;
  }
  EXPECT_TRUE(saw);

  // An upper-case expected checksum matches the lower-case digest.
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  serve(stand_in_->http("/a"), archive, R"("/a":{"file":")" + served(archive) + "\"}",
        R"(,"checksum":")" + upper + "\"");
  EXPECT_EQ(run(settings()), "<no failure>");

  // A mismatch: the expected value lower-cased first, then the digest received.
  serve(stand_in_->http("/a"), archive, R"("/a":{"file":")" + served(archive) + "\"}", R"(,"checksum":"ABCDEF")");
  const std::string mismatch = "Checksum SHA-256 inválido. esperado=abcdef, recebido=" + digest;
  EXPECT_EQ(run(settings()), mismatch);
  expect_failed_cleanly(mismatch);

  // A transfer damaged midway is reported as the checksum it fails, not as what the extraction that read it
  // as it arrived made of it.
  const std::string whole = read_bytes(archive);
  const fs::path damaged = temp_ / ("damaged." + std::string(kFormat));
  write_bytes(damaged, whole.substr(0, whole.size() / 2) + std::string(64, 'x') + whole.substr(whole.size() / 2));
  serve(stand_in_->http("/d"), archive, R"("/d":{"file":")" + served(damaged) + "\"}");
  const std::string damaged_mismatch =
      "Checksum SHA-256 inválido. esperado=" + digest + ", recebido=" + sha256_hex(damaged);
  EXPECT_EQ(run(settings()), damaged_mismatch);
  expect_failed_cleanly(damaged_mismatch);

  // An empty answer with a length of 0: one event at 0 %, an empty archive that is no archive.
  const fs::path empty = temp_ / "empty";
  write_bytes(empty, "");
  serve(stand_in_->http("/e"), empty, R"("/e":{"body":""})");
  const std::string failure = run(settings());
  EXPECT_EQ(failure.rfind("Falha ao abrir ZIP de Java: ", 0), 0u) << failure;
  expect_failed_cleanly(failure);
}

TEST_F(DownloadTest, UnusableArchives) {
  struct Case {
    std::vector<ArchiveEntry> entries;
    std::string message;
  };
  auto joined = [](std::vector<ArchiveEntry> a, const std::vector<ArchiveEntry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {{{"jdk/release", "x"}}, "Não foi encontrado java.exe após extração."},
      // A program at the archive's root, or not below a bin folder, is no Java home.
      {joined(fake_java_entries("bin/"), fake_java_entries("jdk/")), "Não foi encontrado java.exe após extração."},
      {fake_java_entries("jdk/bin/", "17.0.9"), "versão 17.0.9 (major 17) incompatível, esperado Java 21"},
      {{{"ok.txt", "fine"}, {"../escape", "x"}}, "Entrada insegura no ZIP detectada: ../escape"},
  };
  const fs::path working = runtime() / "java" / "bin" / testing::kJavaProgram;
  testing::write_fake_java(working);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path archive = temp_ / ("bad." + std::string(kFormat));
    fs::remove(archive);
    make_archive(archive, kFormat, c.entries);
    serve(stand_in_->http("/a"), archive, R"("/a":{"file":")" + served(archive) + "\"}");
    EXPECT_EQ(run(settings()), c.message);
    expect_failed_cleanly(c.message);
    EXPECT_FALSE(fs::exists(runtime() / "escape"));
    // The managed runtime is untouched.
    EXPECT_EQ(read_bytes(working), read_bytes(VELKOR_FAKE_PROGRAM));
  }
}

TEST_F(DownloadTest, ExtractionWhileDownloadingKeepsItsBounds) {
  // Zeros compress to almost nothing: 8 MiB from a few KiB, refused while it arrives.
  const fs::path bomb = temp_ / "bomb.tar.gz";
  std::vector<ArchiveEntry> entries = fake_java_entries("jdk/bin/");
  entries.push_back({"jdk/lib/zeros", std::string(8u << 20, '\0')});
  make_archive(bomb, "tar.gz", entries);
  serve(stand_in_->http("/a"), bomb, R"("/a":{"file":")" + served(bomb) + "\"}");
  DownloadSettings s = settings();
  s.archive_extension = ".tar.gz";  // the form that is extracted as it arrives, on every system
  s.extract_limits = {.max_total_bytes = 4u << 20, .max_entries = 100};
  EXPECT_EQ(run(s), expansion_refused_text(s.extract_limits));
  expect_failed_cleanly(expansion_refused_text(s.extract_limits));
  EXPECT_FALSE(fs::exists(runtime() / "java"));
}

TEST_F(DownloadTest, AZipIsExtractedOnceItIsWhole) {
  DownloadSettings s = settings();
  s.archive_extension = ".zip";
  const fs::path zip = temp_ / "jdk.zip";
  std::vector<ArchiveEntry> entries = fake_java_entries("jdk-21/bin/");
  entries.push_back({"jdk-21/release", "x"});
  make_archive(zip, "zip", entries);
  serve(stand_in_->http("/z"), zip, R"("/z":{"file":")" + served(zip) + "\"}");
  EXPECT_EQ(run(s), "<no failure>");
  EXPECT_EQ(read_bytes(runtime() / "java" / "release"), "x");
  const fs::path unsafe = temp_ / "unsafe.zip";
  entries = fake_java_entries("jdk-21/bin/");
  entries.push_back({"../escape", "x"});
  make_archive(unsafe, "zip", entries);
  serve(stand_in_->http("/z"), unsafe, R"("/z":{"file":")" + served(unsafe) + "\"}");
  EXPECT_EQ(run(s), "Entrada insegura no ZIP detectada: ../escape");
  expect_failed_cleanly("Entrada insegura no ZIP detectada: ../escape");
  EXPECT_EQ(read_bytes(runtime() / "java" / "release"), "x");
}

TEST_F(DownloadTest, TheArchiveIsBoundedBeforeItIsWritten) {
  const fs::path archive = good_archive();
  const auto archive_file = [&] {
    for (const auto& entry : fs::recursive_directory_iterator(runtime())) {
      if (entry.path().extension() == ".gz") return true;
    }
    return false;
  };
  // An announced length beyond the limit: refused at the head, nothing written.
  serve(stand_in_->http("/a"), archive,
        R"("/a":{"status":200,"headers":{"Content-Length":"5368709120"},"chunked":true,"body":"x"})");
  DownloadSettings s = settings();
  EXPECT_EQ(run(s), archive_too_large_text(kMaxJavaArchiveBytes));
  expect_failed_cleanly(archive_too_large_text(kMaxJavaArchiveBytes));
  EXPECT_FALSE(archive_file());
  // No length: the body stops at the limit.
  serve(stand_in_->http("/a"), archive, R"("/a":{"file":")" + served(archive) + R"(","chunked":true})");
  s.max_archive_bytes = fs::file_size(archive) / 2;
  EXPECT_EQ(run(s), archive_too_large_text(s.max_archive_bytes));
  expect_failed_cleanly(archive_too_large_text(s.max_archive_bytes));
}

TEST_F(DownloadTest, AFailedRenameKeepsTheWorkingRuntime) {
  write_bytes(runtime() / "java" / "bin" / "java", "the working runtime");
  write_java_selection(runtime() / "java" / "bin" / "java");
  const std::string selection = read_bytes(runtime() / "java-selection.json");
  const fs::path archive = good_archive();
  serve(stand_in_->http("/a"), archive, R"("/a":{"file":")" + served(archive) + "\"}");
  DownloadSettings s = settings();
  int renames = 0;
  s.rename = [&](const fs::path& from, const fs::path& to) {
    if (++renames == 2) throw platform::FileError("Device or resource busy", EBUSY);
    fs::rename(from, to);
  };
  EXPECT_EQ(run(s), "Device or resource busy");
  expect_failed_cleanly("Device or resource busy");
  EXPECT_EQ(renames, 3);  // aside, the failed one, back
  EXPECT_EQ(read_bytes(runtime() / "java" / "bin" / "java"), "the working runtime");
  EXPECT_EQ(read_bytes(runtime() / "java-selection.json"), selection);
  for (const auto& entry : fs::directory_iterator(runtime())) {
    EXPECT_EQ(entry.path().filename().string().rfind("java-old-", 0), std::string::npos);
  }
}

TEST_F(DownloadTest, HttpsWithTheTestAuthorityOnly) {
  const fs::path archive = good_archive();
  serve(stand_in_->https("/a"), archive, R"("/a":{"file":")" + served(archive) + "\"}");
  DownloadSettings s = settings();
  s.api_base_url = stand_in_->https();
  s.client.trust_roots_pem = stand_in_->ca_pem();
  EXPECT_EQ(run(s), "<no failure>");
  s.client.trust_roots_pem.reset();
  const std::string failure = run(s);
  EXPECT_NE(failure.find(testing::kUntrustedCertificateText), std::string::npos) << failure;
  expect_failed_cleanly(failure);
}

TEST(ArchiveEntries, SafeNames) {
  for (const char* name : {"jdk-21/bin/java.exe", "jdk/", "a/b.c/d", "./x", "conf/console.txt", "lib/com10.dll"}) {
    EXPECT_TRUE(is_safe_entry_name(name)) << name;
  }
  for (const char* name : {"", "../x", "a/../x", "a..b", "..", "\\x", "/x", "C:x", "c:/x", "a:b", "jdk\\bin\\",
                           "bin/CON", "nul.txt", "a/Com1.log", "LPT9", "aux .txt", "a\tb", "a\x7F", "a\nb"}) {
    EXPECT_FALSE(is_safe_entry_name(name)) << name;
  }
}

/// An archive's bytes handed over in small pieces, as a download brings them; failing with `failure` once
/// `fail_at` bytes were handed over, when it is given.
class PiecesOf final : public ArchiveStream {
 public:
  explicit PiecesOf(std::string bytes, std::size_t fail_at = std::string::npos, std::string failure = "")
      : bytes_(std::move(bytes)), fail_at_(fail_at), failure_(std::move(failure)) {}
  std::string_view next() override {
    if (at_ >= fail_at_) throw base::Failure(failure_);
    const std::size_t size = std::min<std::size_t>(1000, bytes_.size() - at_);
    at_ += size;
    return std::string_view(bytes_).substr(at_ - size, size);
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  std::size_t fail_at_;
  std::string failure_;
};

// The three readings of an archive: a ZIP's file, a .tar.gz's file, and a .tar.gz as it arrives.
struct Reading {
  const char* name;
  const char* format;
  bool streamed;
};
constexpr Reading kReadings[] = {{"zip", "zip", false}, {"tar.gz", "tar.gz", false}, {"streamed", "tar.gz", true}};

void extract(const Reading& reading, const fs::path& archive, const fs::path& target, const ExtractLimits& limits) {
  if (!reading.streamed) return extract_archive(archive, target, limits);
  PiecesOf pieces(read_bytes(archive));
  extract_tar_stream(pieces, target, limits);
}

TEST(ArchiveEntries, ZipAndTarAreReadAlike) {
  testing::TempFolder temp;
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.name);
    const fs::path archive = temp / (std::string("a.") + reading.format);
    const fs::path target = temp / reading.name;
    fs::create_directories(target);
    make_archive(archive, reading.format,
                 {{"jdk/", "", 0755, ArchiveEntry::Folder},
                  {"jdk/bin/java.exe", "MZ", 0755},
                  {"jdk/lib/big", std::string(3 << 20, 'x')},
                  {"jdk/lib/big", "replaced"},
                  {"jdk/link", "", 0, ArchiveEntry::Link, "/etc/passwd"}});
    extract(reading, archive, target, ExtractLimits{});
    EXPECT_EQ(read_bytes(target / "jdk" / "bin" / "java.exe"), "MZ");
    EXPECT_NE(fs::status(target / "jdk" / "bin" / "java.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(read_bytes(target / "jdk" / "lib" / "big"), "replaced");
    EXPECT_FALSE(fs::exists(fs::symlink_status(target / "jdk" / "link")));
    EXPECT_EQ(fs::status(target / "jdk" / "lib" / "big").permissions() & fs::perms::owner_exec, fs::perms::none);
  }
  const std::string missing = failure_text([&] { extract_archive(temp / "missing.zip", temp.path()); });
#ifndef _WIN32  // the Linux C library's text; Windows words it its own way
  EXPECT_EQ(missing, "No such file or directory");
#else
  EXPECT_FALSE(missing.empty() || missing == "<no failure>" || missing.starts_with("Falha ao abrir ZIP")) << missing;
#endif
  write_bytes(temp / "junk.zip", "not an archive at all");
  EXPECT_EQ(
      failure_text([&] { extract_archive(temp / "junk.zip", temp.path()); }).rfind("Falha ao abrir ZIP de Java: ", 0),
      0u);
}

TEST(ArchiveEntries, AStreamIsReadAsTarOnly) {
  testing::TempFolder temp;
  // A ZIP read from its start would trust its entries' own headers over the directory at its end: refused.
  make_archive(temp / "a.zip", "zip", {{"jdk/bin/java", "x", 0755}});
  PiecesOf zip(read_bytes(temp / "a.zip"));
  EXPECT_EQ(failure_text([&] { extract_tar_stream(zip, temp.path(), {}); }).rfind("Falha ao abrir ZIP de Java: ", 0),
            0u);
  EXPECT_FALSE(fs::exists(temp / "jdk"));
  // A stream that fails midway fails the extraction with its own text.
  std::string noise(256 << 10, '\0');
  std::mt19937 random(42);
  for (char& c : noise) c = static_cast<char>(random());
  make_archive(temp / "a.tar.gz", "tar.gz", {{"jdk/lib/big", noise}});
  PiecesOf broken(read_bytes(temp / "a.tar.gz"), 3000, "the transfer broke");
  EXPECT_EQ(failure_text([&] { extract_tar_stream(broken, temp.path(), {}); }), "the transfer broke");
  // The unsafe name as the archive stores it.
  make_archive(temp / "b.tar.gz", "tar.gz", {{"ok.txt", "fine"}, {"jdk/../../evil", "x"}});
  PiecesOf unsafe(read_bytes(temp / "b.tar.gz"));
  EXPECT_EQ(failure_text([&] { extract_tar_stream(unsafe, temp / "out", {}); }),
            "Entrada insegura no ZIP detectada: jdk/../../evil");
  EXPECT_FALSE(fs::exists(temp / "evil"));
}

/// A ZIP as a Windows tool writes it ("made by" MS-DOS), of empty stored entries with these names.
std::string dos_zip(const std::vector<std::string>& names) {
  std::string local;
  std::string directory;
  const auto u16 = [](std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8);
  };
  const auto u32 = [&](std::string& out, std::uint32_t v) { u16(out, v & 0xFFFF), u16(out, v >> 16); };
  for (const std::string& name : names) {
    const auto offset = static_cast<std::uint32_t>(local.size());
    u32(local, 0x04034b50), u16(local, 20), u16(local, 0), u16(local, 0), u16(local, 0), u16(local, 0x21);
    u32(local, 0), u32(local, 0), u32(local, 0), u16(local, static_cast<unsigned>(name.size())), u16(local, 0);
    local += name;
    u32(directory, 0x02014b50), u16(directory, 0x0014), u16(directory, 20), u16(directory, 0), u16(directory, 0);
    u16(directory, 0), u16(directory, 0x21), u32(directory, 0), u32(directory, 0), u32(directory, 0);
    u16(directory, static_cast<unsigned>(name.size())), u16(directory, 0), u16(directory, 0), u16(directory, 0);
    u16(directory, 0), u32(directory, 0), u32(directory, offset);
    directory += name;
  }
  std::string end;
  u32(end, 0x06054b50), u16(end, 0), u16(end, 0), u16(end, static_cast<unsigned>(names.size()));
  u16(end, static_cast<unsigned>(names.size())), u32(end, static_cast<std::uint32_t>(directory.size()));
  u32(end, static_cast<std::uint32_t>(local.size())), u16(end, 0);
  return local + directory + end;
}

TEST(ArchiveEntries, AnUnsafeNameIsReportedAsStored) {
  testing::TempFolder temp;
  for (const std::string name : {"\\evil.txt", "jdk\\..\\..\\evil.txt", "../evil.txt"}) {
    write_bytes(temp / "windows.zip", dos_zip({"jdk/ok.txt", name}));
    fs::create_directories(temp / "out");
    EXPECT_EQ(failure_text([&] { extract_archive(temp / "windows.zip", temp / "out"); }),
              "Entrada insegura no ZIP detectada: " + name);
  }
}

TEST(ArchiveEntries, ExpansionIsBounded) {
  testing::TempFolder temp;
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.name);
    const fs::path archive = temp / (std::string("bomb.") + reading.format);
    const fs::path target = temp / reading.name;
    // Zeros compress to almost nothing: 8 MiB from a few KiB.
    make_archive(archive, reading.format,
                 {{"jdk/bin/java", "x", 0755}, {"jdk/lib/zeros", std::string(8u << 20, '\0')}});
    const ExtractLimits small{.max_total_bytes = 4u << 20, .max_entries = 100};
    fs::create_directories(target);
    EXPECT_EQ(failure_text([&] { extract(reading, archive, target, small); }),
              "O pacote Java excede o limite de extração (4 MiB em até 100 entradas).");
    EXPECT_LE(fs::exists(target / "jdk/lib/zeros") ? fs::file_size(target / "jdk/lib/zeros") : 0, 4u << 20);
    const ExtractLimits few{.max_total_bytes = 64u << 20, .max_entries = 1};
    EXPECT_EQ(failure_text([&] { extract(reading, archive, target, few); }),
              "O pacote Java excede o limite de extração (64 MiB em até 1 entradas).");
    EXPECT_EQ(failure_text([&] { extract(reading, archive, target, ExtractLimits{}); }), "<no failure>");
  }
}

TEST(JavaHomeSearch, TheBinTestLooksBelowTheStagingFolderOnly) {
  testing::TempFolder temp;
  // The data folder itself lies under a folder named bin: that must not count.
  const fs::path staging = temp / "bin" / "java-staging-x";
  write_bytes(staging / "jdk" / "java", "x");
  write_bytes(staging / "java", "x");
  EXPECT_EQ(find_java_home_in_dir(staging, "java"), std::nullopt);
  write_bytes(staging / "jdk" / "BIN" / "Java", "x");
  EXPECT_EQ(find_java_home_in_dir(staging, "java"), staging / "jdk" / "BIN" / "Java");
}

}  // namespace
}  // namespace velkor::java_runtime
