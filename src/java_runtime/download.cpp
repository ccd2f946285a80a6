#include "java_runtime/download.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "base/ascii.h"
#include "base/build_info.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "core/events.h"
#include "core/paths.h"
#include "java_runtime/archive.h"
#include "java_runtime/examination.h"
#include "java_runtime/java_status.h"
#include "net/download_url.h"
#include "platform/environment.h"
#include "platform/file_transfer.h"
#include "platform/random.h"
#include "platform/sha256.h"
#include "records/codec.h"
#include "records/java_records.h"

namespace velkor::java_runtime {

namespace fs = std::filesystem;
using records::DesktopJavaDownloadProgressEvent;

namespace {

void remove_quietly(const fs::path& path) noexcept {
  std::error_code ec;
  fs::remove_all(path, ec);
}

/// SHA-256 of a stream of pieces, computed on a thread of its own so that hashing overlaps the transfer. At
/// most a few megabytes wait; update() blocks while that much is queued.
class PipelinedSha256 {
 public:
  // worker_ is the last member: the thread starts once everything it uses is built.
  PipelinedSha256() : worker_([this] { run(); }) {}
  ~PipelinedSha256() { stop(); }
  PipelinedSha256(const PipelinedSha256&) = delete;
  PipelinedSha256& operator=(const PipelinedSha256&) = delete;

  void update(std::string_view bytes) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queued_ < kMaxQueued; });
    // Buffers are reused: a fresh allocation of every piece would be mapped and faulted in anew each time.
    std::string piece;
    if (!spare_.empty()) {
      piece = std::move(spare_.back());
      spare_.pop_back();
    }
    piece.assign(bytes.data(), bytes.size());
    queued_ += piece.size();
    queue_.push_back(std::move(piece));
    ready_.notify_one();
  }

  /// Waits for every queued piece; the digest in lower-case hexadecimal.
  std::string hex() {
    stop();
    return sha256_.finish_hex();
  }

 private:
  static constexpr std::size_t kMaxQueued = 8u << 20;

  void run() {
    for (;;) {
      std::string piece;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || done_; });
        if (queue_.empty()) return;
        piece = std::move(queue_.front());
        queue_.pop_front();
      }
      sha256_.update(piece);
      {
        std::lock_guard lock(mutex_);
        queued_ -= piece.size();
        spare_.push_back(std::move(piece));
      }
      room_.notify_one();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ready_.notify_one();
    if (worker_.joinable()) worker_.join();
  }

  platform::Sha256 sha256_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<std::string> queue_;
  std::vector<std::string> spare_;
  std::size_t queued_ = 0;
  bool done_ = false;
  std::thread worker_;
};

/// One event of the download; optional fields absent unless given.
struct Progress {
  core::AppHandle& app;
  void send(std::string_view stage, std::string_view message, std::optional<std::string> source,
            std::optional<fs::path> destination, std::optional<std::uint64_t> downloaded = std::nullopt,
            std::optional<std::uint64_t> total = std::nullopt, std::optional<double> percent = std::nullopt) {
    DesktopJavaDownloadProgressEvent event;
    event.stage = std::string(stage);
    event.message = std::string(message);
    event.sourceUrl = std::move(source);
    if (destination) event.destinationPath = base::path_text(*destination);
    event.downloadedBytes = downloaded;
    event.totalBytes = total;
    event.percent = percent;
    events::emit_java_download_progress(app, event);
  }
};

constexpr std::string_view kDownloadingMessage = "Baixando Java 21 oficial (Temurin / Adoptium).";

/// Writes a 2xx answer's body to the archive, hashing and reporting each piece; any other answer's body is
/// not wanted.
class ArchiveSink final : public net::ResponseSink {
 public:
  ArchiveSink(Progress& progress, const fs::path& archive, std::string source, std::uint64_t limit)
      : progress_(progress), archive_(archive), source_(std::move(source)), limit_(limit) {}

  bool on_head(const net::ResponseHead& head) override {
    if (head.status < 200 || head.status > 299) return false;
    if (head.content_length && *head.content_length > limit_) throw base::Failure(archive_too_large_text(limit_));
    // Created when the answer starts, so even an empty body leaves an (empty) archive.
    platform::create_folders(archive_.parent_path());
    file_ = std::make_unique<platform::OutputFile>(archive_);
    total_ = head.content_length;
    return true;
  }

  void on_body(std::string_view piece) override {
    if (piece.size() > limit_ - received_) throw base::Failure(archive_too_large_text(limit_));
    file_->write(piece);
    digest_.update(piece);
    received_ += piece.size();
    std::optional<double> percent;
    if (total_) {
      percent = *total_ == 0 ? 0.0 : static_cast<double>(received_) / static_cast<double>(*total_) * 100.0;
    }
    progress_.send("downloading", kDownloadingMessage, source_, archive_, received_, total_, percent);
  }

  /// Flushes the archive and answers the digest in lower-case hexadecimal.
  std::string finish() {
    file_->close();
    return digest_.hex();
  }

 private:
  Progress& progress_;
  const fs::path& archive_;
  std::string source_;
  std::unique_ptr<platform::OutputFile> file_;
  std::uint64_t limit_;
  std::optional<std::uint64_t> total_;
  std::uint64_t received_ = 0;
  PipelinedSha256 digest_;
};

void rename_with_platform(const fs::path& from, const fs::path& to) { platform::rename_path(from, to); }

}  // namespace

std::string archive_too_large_text(std::uint64_t limit) {
  return "O pacote Java excede o limite de " + std::to_string(limit / (1024 * 1024)) + " MiB.";
}

std::string assets_query_url(std::string_view api_base_url, std::string_view os) {
  std::string base(api_base_url);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(kAssetsPath) + "?architecture=x64&image_type=jdk&jvm_impl=hotspot&os=" + std::string(os) +
         "&vendor=eclipse";
}

DownloadSettings this_system_download_settings() {
  DownloadSettings settings;
  settings.api_base_url = std::string(net::kJavaApiBaseUrl);
  if (auto configured = platform::env_text("VELKOR_JAVA_API_BASE_URL")) {
    const std::string_view trimmed = base::trim_white_space(*configured);
    if (!trimmed.empty()) settings.api_base_url = std::string(trimmed);
  }
  const bool windows = base::kPlatformName == "windows";
  settings.os = windows ? "windows" : "linux";
  settings.archive_extension = windows ? ".zip" : ".tar.gz";
  settings.client = net::large_download_options();
  return settings;
}

std::optional<fs::path> find_java_home_in_dir(const fs::path& staging, std::string_view program_name) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(staging, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code status_ec;
    if (!it->is_regular_file(status_ec) || it->is_symlink(status_ec)) continue;
    const fs::path& path = it->path();
    if (!base::ascii_iequals(base::path_text(path.filename()), program_name)) continue;
    const fs::path relative = path.lexically_relative(staging);
    std::vector<fs::path> parts(relative.begin(), relative.end());
    if (parts.size() < 3) continue;
    bool under_bin = false;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      under_bin = under_bin || base::ascii_iequals(base::path_text(parts[i]), "bin");
    }
    if (under_bin) return path;
  }
  return std::nullopt;
}

void install_java_home(const fs::path& java_home, const fs::path& managed, const Renamer& rename) {
  platform::create_folders(managed.parent_path());
  std::optional<fs::path> aside;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(managed, ec))) {
    aside = managed.parent_path() / ("java-old-" + platform::random_uuid());
    rename(managed, *aside);
  }
  try {
    rename(java_home, managed);
  } catch (...) {
    if (aside) {
      try {
        rename(*aside, managed);
      } catch (...) {
        // The old runtime stays aside under its own name; the original failure is the one to report.
      }
    }
    throw;
  }
  if (aside) remove_quietly(*aside);
}

void download_java_runtime(core::AppHandle& app, const fs::path& runtime_dir, const fs::path& staging_dir,
                           const fs::path& archive, const JavaHost& host, const DownloadSettings& settings) {
  Progress progress{app};

  // The metadata. Its address is checked like every other: an override names an allowed host too.
  // A small answer the user waits for: it gets seconds, whatever the archive's own limits are.
  net::ClientOptions metadata_options = net::quick_request_options();
  metadata_options.trust_roots_pem = settings.client.trust_roots_pem;
  net::HttpClient metadata_client(metadata_options);
  const net::Url query = net::check_download_url(assets_query_url(settings.api_base_url, settings.os));
  const net::HttpClient::Response answer = metadata_client.get(query.text);
  if (answer.head.status < 200 || answer.head.status > 299) {
    throw base::Failure("Falha ao consultar metadata do Adoptium (status " + net::status_text(answer.head.status) +
                        ").");
  }
  std::vector<records::AdoptiumAsset> assets;
  try {
    assets = records::from_json_text<std::vector<records::AdoptiumAsset>>(answer.body);
  } catch (const base::Failure&) {
    throw base::Failure(std::string(net::kDecodeErrorText));
  }
  if (assets.empty()) throw base::Failure("Resposta do Adoptium sem assets compatíveis.");
  const std::string link = assets.front().binary.package.link;
  const std::string expected = base::ascii_lower(assets.front().binary.package.checksum);
  net::check_download_url(link);

  platform::create_folders(runtime_dir);
  platform::create_folders(staging_dir);

  // The archive: redirects followed by hand, each target checked before it is requested.
  net::HttpClient client(settings.client);
  net::Url current = net::check_download_url(link);
  progress.send("resolving", "Resolvendo URL oficial do Java (Adoptium).", current.text, archive, 0, std::nullopt, 0.0);
  std::unique_ptr<ArchiveSink> sink;
  for (int redirects = 0;; ++redirects) {
    if (redirects > kMaxRedirects) throw base::Failure("Muitos redirecionamentos ao baixar Java (limite: 8).");
    sink = std::make_unique<ArchiveSink>(progress, archive, current.text, settings.max_archive_bytes);
    const net::ResponseHead head = client.get(current.text, *sink);
    if (head.status >= 300 && head.status <= 399) {
      const std::string* location = head.header("Location");
      if (!location) throw base::Failure("Redirecionamento sem header Location.");
      if (!net::is_text_header_value(*location)) {
        throw base::Failure("Location inválido: " + std::string(net::kHeaderNotTextError));
      }
      net::Url target;
      try {
        target = net::resolve_url(current, *location);
      } catch (const net::UrlError& error) {
        throw base::Failure(std::string("URL de redirecionamento inválida: ") + error.what());
      }
      current = net::check_download_url(target.text);
      continue;
    }
    if (head.status < 200 || head.status > 299) {
      throw base::Failure("Falha ao baixar Java oficial (status " + net::status_text(head.status) + ").");
    }
    break;
  }
  const std::string digest = sink->finish();

  progress.send("verifying", "Validando checksum SHA-256 do pacote Java.", current.text, archive, std::nullopt,
                std::nullopt, 100.0);
  if (expected != digest) {
    remove_quietly(archive);
    throw base::Failure("Checksum SHA-256 inválido. esperado=" + expected + ", recebido=" + digest);
  }

  progress.send("extracting", "Extraindo runtime Java para staging seguro.", current.text, staging_dir, std::nullopt,
                std::nullopt, 100.0);
  extract_archive(archive, staging_dir, settings.extract_limits);
  const std::optional<fs::path> found = find_java_home_in_dir(staging_dir, host.program_name());
  if (!found) throw base::Failure("Não foi encontrado java.exe após extração.");

  progress.send("validating", "Validando assinatura digital, versão e arquitetura do Java.", current.text, *found,
                std::nullopt, std::nullopt, 100.0);
  const records::DesktopJavaInstallation record = validate_java_executable(*found, "managed", host);
  if (!record.valid) {
    throw base::Failure(record.message.value_or("Java baixado não passou na validação de segurança."));
  }

  const fs::path managed = core::managed_java_dir();
  install_java_home(java_home_of(*found), managed, settings.rename ? settings.rename : Renamer(rename_with_platform));
  write_java_selection(managed_java_executable(host));

  remove_quietly(archive);
  remove_quietly(staging_dir);
  progress.send("completed", "Java 21 oficial instalado e validado com sucesso.", std::nullopt, managed, std::nullopt,
                std::nullopt, 100.0);
}

records::DesktopJavaStatus java_download(core::AppHandle& app, const JavaHost& host, const DownloadSettings& settings) {
  const fs::path runtime_dir = core::app_data_dir() / "runtime";
  const fs::path staging = runtime_dir / ("java-staging-" + platform::random_uuid());
  const fs::path archive = staging / ("java-21-" + platform::random_uuid() + settings.archive_extension);
  try {
    download_java_runtime(app, runtime_dir, staging, archive, host, settings);
  } catch (const std::exception& error) {
    remove_quietly(archive);
    remove_quietly(staging);
    DesktopJavaDownloadProgressEvent failed;
    failed.stage = "failed";
    failed.message = error.what();
    events::emit_java_download_progress(app, failed);
    throw;
  }
  return resolve_java_status(host);
}

records::DesktopJavaStatus java_download(core::AppHandle& app) {
  return java_download(app, *make_this_host(), this_system_download_settings());
}

}  // namespace velkor::java_runtime
