/*
 * Asks the update feed whether a newer release exists and, on request, downloads its installer,
 * checks it and records it in the shared pending update. fetch_update_feed reads the feed,
 * compares versions and rewrites or clears the entry; updater_download runs that check first, then
 * works from the entry it left. Both send their requests through fetch, which uses a new FetchSink
 * for each hop. The entry is read and written under the lock of `pending_update`, and
 * updater_download sets its path and digest only after the checks on the file have passed.
 * Failures leave as base::Failure, with the text to show.
 */
#include "updater/update_check.h"

#include <utility>

#include "base/ascii.h"
#include "base/build_info.h"
#include "base/failure.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "core/paths.h"
#include "core/runtime_config.h"
#include "net/download_url.h"
#include "net/http_client.h"
#include "net/url.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/sha256.h"
#include "platform/system_folder.h"
#include "updater/version.h"
#include "updater/windows_commands.h"

namespace velkor::updater {

namespace fs = std::filesystem;

namespace {

// Starts the error of both a failed PowerShell check and an unavailable one, so the two carry the
// same code and differ only in the detail after it.
constexpr std::string_view kPublisherInvalid =
    "UPDATER_PUBLISHER_INVALID: Assinatura/publisher inválido no instalador baixado. ";

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// Keeps the body of a final 2xx answer, up to a size limit; a redirect's target is kept instead of its body.
class FetchSink final : public net::ResponseSink {
 public:
  explicit FetchSink(std::uint64_t limit) : limit_(limit) {}

  // Starts afresh on each head, so nothing of an earlier answer is mixed into this one. A redirect
  // status without a Location header falls through to the 2xx test, has its body declined and ends
  // in fetch as a plain status, which the callers report as a failure.
  bool on_head(const net::ResponseHead& head) override {
    status_ = head.status;
    location_.reset();
    body_.clear();
    if (is_redirect(head.status)) {
      if (const std::string* location = head.header("Location")) {
        location_ = *location;
        return false;
      }
    }
    if (head.status < 200 || head.status > 299) return false;
    // Refuses an answer by its declared length before any of its body is stored. The header may be
    // absent, so on_body counts the bytes as well.
    if (head.content_length && *head.content_length > limit_) throw base::Failure(too_large_text());
    return true;
  }
  void on_body(std::string_view piece) override {
    // Tested before the append, so the stored body never grows past the limit. With kMaxFeedBytes,
    // 1048576 bytes in total are accepted and one more throws.
    if (body_.size() + piece.size() > limit_) throw base::Failure(too_large_text());
    body_.append(piece);
  }

  int status() const { return status_; }
  const std::optional<std::string>& location() const { return location_; }
  std::string take_body() { return std::move(body_); }

 private:
  std::string too_large_text() const {
    // Whole MiB, rounded down: kMaxInstallerBytes gives 536870912 / 1048576 = 512, and
    // kMaxFeedBytes gives 1.
    return "A resposta excede o limite de " + std::to_string(limit_ / (1024 * 1024)) + " MiB.";
  }
  std::uint64_t limit_;
  int status_ = 0;
  std::optional<std::string> location_;
  std::string body_;
};

struct Fetched {
  int status = 0;
  std::string body;
};

/// A GET that follows redirects by hand. With `allow_list`, every target passes check_download_url before
/// it is requested (the first one is checked by the caller); without it, only the client's own rules apply
/// (http and https).
Fetched fetch(const net::Url& first, bool allow_list, std::uint64_t limit, const net::ClientOptions& options) {
  net::HttpClient client(options);
  net::Url current = first;
  // Counts the redirects already followed, not the requests. With kMaxRedirects at 8, up to nine
  // requests are sent, and a redirect in the ninth answer throws.
  for (int redirects = 0;; ++redirects) {
    FetchSink sink(limit);
    client.get(current.text, sink);
    if (!sink.location()) return Fetched{sink.status(), sink.take_body()};
    if (redirects >= kMaxRedirects) {
      throw base::Failure("Muitos redirecionamentos (limite: " + std::to_string(kMaxRedirects) + ").");
    }
    // The value is checked to be text before it is resolved as a URL, so a malformed header gets
    // its own message.
    if (!net::is_text_header_value(*sink.location())) {
      throw base::Failure("Location inválido: " + std::string(net::kHeaderNotTextError));
    }
    // Resolved against the URL that sent the redirect, not the first one, so a relative Location
    // keeps its meaning after several hops.
    net::Url target = net::resolve_url(current, *sink.location());
    current = allow_list ? net::check_download_url(target.text) : std::move(target);
  }
}

std::string status_failure(std::string_view prefix, int status) {
  return std::string(prefix) + " (status " + net::status_text(status) + ").";
}

std::string exit_status_text(const platform::ProcessResult& result) {
  if (!result.exit_code) return "terminated by signal";
  const std::string code = std::to_string(*result.exit_code);
  return (base::kPlatformName == "windows" ? "exit code: " : "exit status: ") + code;
}

// Meant for failure paths, where a base::Failure is about to be thrown or rethrown: a failed
// removal must not replace the error that explains what went wrong.
void remove_quietly(const fs::path& path) noexcept {
  try {
    platform::remove_file(path);
  } catch (...) {
  }
}

// A recorded path alone is not enough, because the file can disappear while the entry stays: a
// repeated download that fails its checks removes the file but leaves the earlier path in place.
// The caller holds the lock of `pending_update`.
bool is_present(const std::optional<PendingUpdate>& pending) {
  return pending && pending->downloaded_path && platform::metadata_readable(*pending->downloaded_path);
}

}  // namespace

void verify_installer_publisher(const fs::path& installer, std::string_view expected, const fs::path& powershell) {
  platform::ProcessRequest request;
  request.program = powershell;
  // The expected name is trimmed here as well, because this function can be called with a name
  // that did not come from required_publishers.
  request.args = publisher_powershell_arguments(base::path_text(installer), base::trim_white_space(expected));
  request.streams = platform::Streams::Capture;
  platform::ProcessResult result;
  try {
    result = platform::run_process(request);
  } catch (const platform::SpawnError& error) {
    throw base::Failure("Falha ao verificar assinatura do instalador: " + std::string(error.what()));
  }
  // `exit_code` is optional, and an empty one does not equal 0, so a process ended by a signal
  // fails the check too.
  if (result.exit_code == 0) return;
  std::string detail(base::trim_white_space(base::utf8_lossy(result.stderr_text)));
  // The publisher script writes its STATUS: or SUBJECT: line to standard output, so that line
  // becomes the detail whenever standard error is blank.
  if (detail.empty()) detail = base::trim_white_space(base::utf8_lossy(result.stdout_text));
  if (detail.empty()) detail = "status " + exit_status_text(result);
  throw base::Failure(std::string(kPublisherInvalid) + detail);
}

PublisherCheck powershell_publisher_check(fs::path powershell) {
  // The closure owns its copy of the path, so the check can outlive the argument it was made from.
  return [powershell = std::move(powershell)](const fs::path& installer, const std::string& expected) {
    verify_installer_publisher(installer, expected, powershell);
  };
}

PublisherCheck unavailable_publisher_check() {
  return [](const fs::path&, const std::string&) {
    throw base::Failure(std::string(kPublisherInvalid) + "Verificação Authenticode indisponível neste sistema.");
  };
}

PublisherCheck this_platform_publisher_check() {
  if constexpr (base::kPlatformName == "windows") {
    // By its path in the system folder: a bare name would be searched in the current folder first.
    return powershell_publisher_check(platform::powershell_program());
  } else {
    return unavailable_publisher_check();
  }
}

std::vector<std::string> required_publishers(const PendingUpdate& pending) {
  std::vector<std::string> publishers;
  std::string own(kBuiltInPublisher);
  if (auto configured = platform::env_text("VELKOR_DESKTOP_UPDATER_PUBLISHER")) {
    const std::string_view trimmed = base::trim_white_space(*configured);
    // A variable that is set but blank keeps the built-in name, so the list never holds an empty
    // publisher.
    if (!trimmed.empty()) own = trimmed;
  }
  publishers.push_back(std::move(own));
  if (pending.installer_publisher) {
    const std::string feed(base::trim_white_space(*pending.installer_publisher));
    // The comparison is exact after trimming: with "Velkor AI" as the first entry, a feed value of
    // " Velkor AI " adds nothing, while "velkor ai" adds a second entry and so a second run of the
    // check.
    if (!feed.empty() && feed != publishers.front()) publishers.push_back(feed);
  }
  return publishers;
}

// A missing file, a read error or any exception counts as not verified. The digests are compared
// exactly, so `expected_hex` must be in the lower-case form that updater_download stores in
// `verified_sha256`.
bool is_verified_installer(const fs::path& path, std::string_view expected_hex) noexcept {
  try {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(path, ec)) || ec) return false;
    return platform::sha256_hex(platform::read_regular_file(path, kMaxInstallerBytes)) == expected_hex;
  } catch (...) {
    return false;
  }
}

records::DesktopUpdaterCheckResult fetch_update_feed(UpdaterState& state, std::string_view current_version) {
  // Read once and used for both the feed's URL and the result, so the answer names the channel
  // that was really asked.
  const std::string channel = core::effective_channel();
  const std::string feed_url = core::update_feed_url(channel);

  net::Url url;
  try {
    url = net::parse_url(feed_url);
  } catch (const net::UrlError& error) {
    throw base::Failure("URL inválida: " + std::string(error.what()));
  }
  // The feed is a small JSON answer, which the user waits for: seconds, and a small size.
  Fetched answer = fetch(url, false, kMaxFeedBytes, net::quick_request_options());
  if (answer.status < 200 || answer.status > 299) {
    throw base::Failure(status_failure("Falha ao consultar updates", answer.status));
  }
  records::RemoteUpdaterPayload payload;
  try {
    // The parser's own message is replaced by the HTTP client's decode text, so the caller gets
    // one fixed message for any malformed answer.
    payload = records::from_json_text<records::RemoteUpdaterPayload>(answer.body);
  } catch (const base::Failure&) {
    throw base::Failure(std::string(net::kDecodeErrorText));
  }

  // A feed without a version means no update, and clears the pending entry below.
  const bool has_update = payload.version && is_newer_version(current_version, *payload.version);
  // Thrown before the lock is taken: a failure up to this point leaves the pending entry of an
  // earlier check untouched.
  if (has_update && !payload.installerUrl) throw base::Failure("Feed sem installerUrl.");
  bool downloaded = false;
  {
    auto pending = state.pending_update.lock();
    if (has_update) {
      PendingUpdate next;
      next.version = *payload.version;
      next.installer_url = *payload.installerUrl;
      next.notes = payload.notes;
      next.installer_name = payload.installerName;
      next.installer_sha256 = payload.installerSha256;
      next.installer_publisher = payload.installerPublisher;
      // The file of an earlier download stays with the entry only while it is the same release.
      if (*pending && (*pending)->version == next.version && (*pending)->installer_url == next.installer_url &&
          (*pending)->downloaded_path) {
        // Path and digest travel together, since the digest describes the file at that path. A new
        // version or a new URL leaves both empty, so the installer has to be downloaded again.
        next.downloaded_path = (*pending)->downloaded_path;
        next.verified_sha256 = (*pending)->verified_sha256;
      }
      *pending = std::move(next);
    } else {
      pending->reset();
    }
  }
  {
    auto pending = state.pending_update.lock();
    // Asks the disk again, so an entry carried over from an earlier check counts as downloaded
    // only while its file is still there.
    downloaded = is_present(*pending);
  }

  records::DesktopUpdaterCheckResult result;
  result.currentVersion = std::string(current_version);
  result.latestVersion = payload.version;
  result.hasUpdate = has_update;
  result.downloaded = downloaded;
  result.channel = channel;
  result.notes = payload.notes;
  return result;
}

records::DesktopUpdaterCheckResult updater_download(UpdaterState& state, std::string_view current_version,
                                                    const PublisherCheck& check_publisher) {
  // Must run before the lock below is taken, because it locks `pending_update` itself.
  const records::DesktopUpdaterCheckResult check = fetch_update_feed(state, current_version);
  if (!check.hasUpdate) return check;

  // Held to the answer: checks, downloads and the program's exit that start meanwhile wait for it.
  auto pending = state.pending_update.lock();
  // The entry can have been cleared by another check between the end of fetch_update_feed and this
  // lock.
  if (!*pending) throw base::Failure("Sem update pendente para baixar.");
  PendingUpdate& update = **pending;

  const fs::path updates = core::app_data_dir() / "updates";
  // installer_file_name returns a name without separators, so the target lies directly in the
  // updates folder whatever the feed sent.
  const fs::path target = updates / base::text_path(installer_file_name(update));
  platform::create_folders(updates);

  // fetch checks redirect targets but not its first URL, so that one is checked here.
  const net::Url first = net::check_download_url(update.installer_url);
  Fetched answer = fetch(first, true, kMaxInstallerBytes, net::large_download_options());
  if (answer.status < 200 || answer.status > 299) {
    throw base::Failure(status_failure("Falha ao baixar update", answer.status));
  }
  platform::write_whole_file(target, answer.body);
  // Taken from the bytes received, not from the file, so a file that later differs from the
  // download fails is_verified_installer.
  const std::string digest = platform::sha256_hex(answer.body);
  answer.body = std::string();

  if (update.installer_sha256) {
    const std::string expected(base::trim_white_space(*update.installer_sha256));
    if (!expected.empty()) {
      // Reads the file back, so the feed's digest is compared with what reached the disk. An
      // absent or blank digest skips this step, and the publisher check runs either way.
      const std::string received = platform::sha256_hex(platform::read_regular_file(target, kMaxInstallerBytes));
      // Letter case is ignored, so a feed may write its digest in upper-case hex.
      if (expected.size() != received.size() || !base::ascii_iequals(expected, received)) {
        remove_quietly(target);
        throw base::Failure("UPDATER_SHA256_MISMATCH: Integridade do instalador inválida (sha256). esperado=" +
                            expected + " recebido=" + received);
      }
    }
  }

  // Every listed publisher has to pass. The first failure removes the file and passes on the
  // check's own error.
  for (const std::string& publisher : required_publishers(update)) {
    try {
      check_publisher(target, publisher);
    } catch (...) {
      remove_quietly(target);
      throw;
    }
  }

  // Set last, so a download that fails earlier never records its file as verified.
  update.downloaded_path = target;
  update.verified_sha256 = digest;

  records::DesktopUpdaterCheckResult result;
  result.currentVersion = std::string(current_version);
  // Version and notes come from the locked entry, which another check may have replaced since
  // `check` was made; the channel comes from `check`, as the entry does not hold it.
  result.latestVersion = update.version;
  result.hasUpdate = true;
  result.downloaded = true;
  result.channel = check.channel;
  result.notes = update.notes;
  return result;
}

}  // namespace velkor::updater
