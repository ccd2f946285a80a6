#include "java_runtime/download.h"

#include <atomic>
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
#include "platform/discard.h"
#include "platform/environment.h"
#include "platform/file_transfer.h"
#include "platform/random.h"
#include "platform/sha256.h"
#include "platform/work_area.h"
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

/// Pieces of the download handed to a thread of its own. At most a few megabytes wait; push() blocks while
/// that much is queued. A waiting taker is woken once a batch has gathered, and a waiting giver once half the
/// room is free, not at every piece: each wake-up is a system call on both sides. Buffers are reused: a fresh
/// allocation of every piece would be mapped and faulted in anew each time.
class PieceQueue {
 public:
  /// Queues a copy of `bytes`; dropped once the taker has stopped.
  void push(std::string_view bytes) {
    if (bytes.empty()) return;  // the taker reads an empty piece as the end
    std::unique_lock lock(mutex_);
    if (queued_ >= kMaxQueued && !stopped_) {
      giver_waits_ = true;
      room_.wait(lock, [&] { return queued_ <= kMaxQueued / 2 || stopped_; });
      giver_waits_ = false;
    }
    if (stopped_) return;
    std::string piece;
    if (!spare_.empty()) {
      piece = std::move(spare_.back());
      spare_.pop_back();
    }
    piece.assign(bytes.data(), bytes.size());
    queued_ += piece.size();
    queue_.push_back(std::move(piece));
    if (taker_waits_ && queued_ >= kBatch) ready_.notify_one();
  }

  /// No more pieces come.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

  /// The taker: the next piece into `piece` (whose buffer goes back to be reused); false once the queue is
  /// closed and empty.
  bool pop(std::string& piece) {
    std::unique_lock lock(mutex_);
    if (piece.capacity() > 0) spare_.push_back(std::move(piece));
    piece.clear();
    if (queue_.empty() && !closed_) {
      taker_waits_ = true;
      ready_.wait(lock, [&] { return queued_ >= kBatch || closed_; });
      taker_waits_ = false;
    }
    if (queue_.empty()) return false;
    piece = std::move(queue_.front());
    queue_.pop_front();
    queued_ -= piece.size();
    if (giver_waits_ && queued_ <= kMaxQueued / 2) room_.notify_one();
    return true;
  }

  /// The taker takes no more: what is queued and what comes is dropped.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    queue_.clear();
    queued_ = 0;
    room_.notify_all();
  }

 private:
  static constexpr std::size_t kMaxQueued = 8u << 20;
  static constexpr std::size_t kBatch = 1u << 20;

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::deque<std::string> queue_;
  std::vector<std::string> spare_;
  std::size_t queued_ = 0;
  bool taker_waits_ = false;
  bool giver_waits_ = false;
  bool closed_ = false;
  bool stopped_ = false;
};

/// SHA-256 of the archive's pieces, computed on a thread of its own so that hashing overlaps the transfer.
class PipelinedSha256 {
 public:
  // worker_ is the last member: the thread starts once everything it uses is built.
  PipelinedSha256() : worker_([this] { run(); }) {}
  ~PipelinedSha256() { finish(); }
  PipelinedSha256(const PipelinedSha256&) = delete;
  PipelinedSha256& operator=(const PipelinedSha256&) = delete;

  void update(std::string_view bytes) { queue_.push(bytes); }

  /// Waits for every queued piece; the digest in lower-case hexadecimal.
  std::string hex() {
    finish();
    return sha256_.finish_hex();
  }

 private:
  void run() {
    std::string piece;
    while (queue_.pop(piece)) sha256_.update(piece);
  }

  void finish() {
    queue_.close();
    if (worker_.joinable()) worker_.join();
  }

  platform::Sha256 sha256_;
  PieceQueue queue_;
  std::thread worker_;
};

/// The extraction of a .tar.gz into the staging folder while it downloads: the archive's pieces are read on a
/// thread of its own as they arrive, so the archive is never read back. A failure of the extraction is kept
/// for result(), which the pipeline asks only after the checksum matched (a damaged transfer is reported as
/// the checksum it fails); after a failure the pieces still to come are dropped.
class StreamingExtraction {
 public:
  StreamingExtraction(fs::path target, ExtractLimits limits)
      : target_(std::move(target)), limits_(limits), worker_([this] { run(); }) {}
  /// Ends the extraction where it stands (the download did not finish) and waits for its thread, so that
  /// nothing is written into the staging folder once the pipeline has gone on.
  ~StreamingExtraction() {
    cancelled_ = true;
    queue_.stop();
    queue_.close();
    if (worker_.joinable()) worker_.join();
  }
  StreamingExtraction(const StreamingExtraction&) = delete;
  StreamingExtraction& operator=(const StreamingExtraction&) = delete;

  void feed(std::string_view piece) { queue_.push(piece); }

  /// Waits for the rest of the archive to be extracted. Throws the extraction's Failure.
  void result() {
    queue_.close();
    if (worker_.joinable()) worker_.join();
    if (failure_) throw base::Failure(*failure_);
  }

 private:
  class Pieces final : public ArchiveStream {
   public:
    explicit Pieces(StreamingExtraction& owner) : owner_(owner) {}
    std::string_view next() override {
      if (!owner_.queue_.pop(piece_)) {
        if (owner_.cancelled_) throw base::Failure("download interrompido");
        return {};
      }
      return piece_;
    }

   private:
    StreamingExtraction& owner_;
    std::string piece_;
  };

  void run() {
    try {
      Pieces pieces(*this);
      extract_tar_stream(pieces, target_, limits_);
    } catch (const std::exception& error) {
      failure_ = error.what();
    } catch (...) {
      failure_ = std::string(kUnknownReaderText);
    }
    queue_.stop();  // whatever still comes is not needed
  }

  fs::path target_;
  ExtractLimits limits_;
  PieceQueue queue_;
  std::atomic<bool> cancelled_{false};
  std::optional<std::string> failure_;
  // worker_ is the last member: the thread starts once everything it uses is built.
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

/// Writes a 2xx answer's body to the archive, hashing and reporting each piece, and (a .tar.gz) extracting it
/// into the staging folder as it arrives; any other answer's body is not wanted.
class ArchiveSink final : public net::ResponseSink {
 public:
  ArchiveSink(Progress& progress, const fs::path& archive, std::string source, std::uint64_t limit,
              std::optional<fs::path> extract_into, ExtractLimits extract_limits)
      : progress_(progress),
        archive_(archive),
        source_(std::move(source)),
        limit_(limit),
        extract_into_(std::move(extract_into)),
        extract_limits_(extract_limits) {}

  bool on_head(const net::ResponseHead& head) override {
    if (head.status < 200 || head.status > 299) return false;
    if (head.content_length && *head.content_length > limit_) throw base::Failure(archive_too_large_text(limit_));
    // Created when the answer starts, so even an empty body leaves an (empty) archive.
    platform::create_folders(archive_.parent_path());
    file_ = std::make_unique<platform::OutputFile>(archive_);
    if (extract_into_) extraction_ = std::make_unique<StreamingExtraction>(*extract_into_, extract_limits_);
    total_ = head.content_length;
    return true;
  }

  void on_body(std::string_view piece) override {
    if (piece.size() > limit_ - received_) throw base::Failure(archive_too_large_text(limit_));
    file_->write(piece);
    digest_.update(piece);
    if (extraction_) extraction_->feed(piece);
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

  /// Extracts the archive into `staging`: waits for the extraction that ran while it arrived, or reads the
  /// archive's file (a ZIP). Throws Failure.
  void extract(const fs::path& staging) {
    if (extraction_) {
      extraction_->result();
    } else {
      extract_archive(archive_, staging, extract_limits_);
    }
  }

 private:
  Progress& progress_;
  const fs::path& archive_;
  std::string source_;
  std::unique_ptr<platform::OutputFile> file_;
  std::uint64_t limit_;
  std::optional<std::uint64_t> total_;
  std::uint64_t received_ = 0;
  std::optional<fs::path> extract_into_;
  ExtractLimits extract_limits_;
  PipelinedSha256 digest_;
  // Last: it goes first, so its thread has stopped before anything else of the sink goes.
  std::unique_ptr<StreamingExtraction> extraction_;
};

void rename_with_platform(const fs::path& from, const fs::path& to) { platform::rename_path(from, to); }

// A request that did not get through is told in the user's words, since the page shows the text as it comes:
// the network's faults in Portuguese alone, the others with the client's own text after the Portuguese.
std::string unreached_text(const net::HttpError& error, const std::string& host) {
  const std::string again = " Confira a conexão com a internet e tente baixar o Java 21 de novo.";
  switch (error.fault()) {
    case net::HttpFault::resolve:
      return "Sem conexão com a internet: o servidor " + host + " não foi encontrado." + again;
    case net::HttpFault::connect:
      return "Sem conexão com o servidor " + host + ": a rede não o alcança ou ele recusou a conexão." + again;
    case net::HttpFault::timeout:
      return "O servidor " + host + " não respondeu a tempo." + again;
    case net::HttpFault::tls:
      return "A conexão segura com " + host + " falhou: " + error.text();
    case net::HttpFault::other:
      break;
  }
  return "Falha de rede ao baixar o Java 21 (" + host + "): " + error.text();
}

// Runs one request of the download, its client failure told by unreached_text.
template <typename Request>
auto through(const net::Url& url, Request&& request) -> decltype(request()) {
  try {
    return request();
  } catch (const net::HttpError& error) {
    throw base::Failure(unreached_text(error, url.host));
  }
}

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
  if (aside) platform::discard(*aside);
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
  const net::HttpClient::Response answer = through(query, [&] { return metadata_client.get(query.text); });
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
  platform::remove_discarded(runtime_dir);  // what an earlier run had not finished removing when it stopped
  // Claimed while the download runs, so that no clean-up of this program or of another running copy takes
  // it; once the download has stopped, however it stopped, it is a leftover.
  const platform::WorkClaim staging = platform::WorkArea(staging_dir.parent_path()).create(staging_dir.filename());
  // A .tar.gz is extracted while it arrives; a ZIP's directory is at its end, so it is read once it is whole.
  const bool streams = base::ascii_iequals(settings.archive_extension, ".tar.gz");

  // The archive: redirects followed by hand, each target checked before it is requested.
  net::HttpClient client(settings.client);
  net::Url current = net::check_download_url(link);
  progress.send("resolving", "Resolvendo URL oficial do Java (Adoptium).", current.text, archive, 0, std::nullopt, 0.0);
  std::unique_ptr<ArchiveSink> sink;
  for (int redirects = 0;; ++redirects) {
    if (redirects > kMaxRedirects) throw base::Failure("Muitos redirecionamentos ao baixar Java (limite: 8).");
    sink = std::make_unique<ArchiveSink>(progress, archive, current.text, settings.max_archive_bytes,
                                         streams ? std::optional<fs::path>(staging_dir) : std::nullopt,
                                         settings.extract_limits);
    const net::ResponseHead head = through(current, [&] { return client.get(current.text, *sink); });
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
  sink->extract(staging_dir);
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

  // The archive and what is left of the staging folder go on a thread of their own: removing some hundred
  // megabytes can take longer than everything above.
  platform::discard(staging_dir);
  progress.send("completed", "Java 21 oficial instalado e validado com sucesso.", std::nullopt, managed, std::nullopt,
                std::nullopt, 100.0);
}

namespace {

fs::path runtime_folder() { return core::app_data_dir() / "runtime"; }

}  // namespace

void remove_download_leftovers() noexcept {
  try {
    const fs::path runtime_dir = runtime_folder();
    std::vector<fs::path> leftovers;
    {
      // The folder's lock is held only while the claims are read, never while anything is removed.
      const std::optional<platform::WorkArea> area = platform::WorkArea::existing(runtime_dir);
      if (!area) return;
      leftovers = area->leftovers(kStagingPrefix);
    }
    for (const fs::path& staging : leftovers) platform::remove_leftover(staging);
    platform::remove_discarded(runtime_dir);
  } catch (...) {
    // What stays is met again at the next start.
  }
}

records::DesktopJavaStatus java_download(core::AppHandle& app, const JavaHost& host, const DownloadSettings& settings) {
  const fs::path runtime_dir = runtime_folder();
  const fs::path staging = runtime_dir / (std::string(kStagingPrefix) + platform::random_uuid());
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
