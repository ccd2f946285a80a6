#pragma once
// The download of the official Java 21 runtime: the assets API's answer, redirects followed by hand with
// every hop checked against the allow-list before it is requested, the archive streamed to disk and
// hashed as it arrives (a .tar.gz also extracted into a fresh staging folder as it arrives, a ZIP once it is
// whole), the SHA-256 check, the examination of the new runtime, and its installation as the managed
// runtime, with progress events throughout.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/window_port.h"
#include "java_runtime/archive.h"
#include "java_runtime/host.h"
#include "net/http_client.h"
#include "records/java_records.h"

namespace velkor::java_runtime {

inline constexpr std::string_view kAssetsPath = "/v3/assets/latest/21/hotspot";
inline constexpr int kMaxRedirects = 8;
/// The largest runtime archive that is downloaded (a Java 21 JDK is about 200 MB): a larger announced length
/// is refused before anything is written, and a body without one stops at this size.
inline constexpr std::uint64_t kMaxJavaArchiveBytes = 512ull * 1024 * 1024;

/// The refusal of an archive larger than `limit`.
std::string archive_too_large_text(std::uint64_t limit);

/// Renames a file or folder; throws Failure with the file system's text.
using Renamer = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

struct DownloadSettings {
  /// Where the assets API is reached: net::kJavaApiBaseUrl, or VELKOR_JAVA_API_BASE_URL when it is set (it
  /// must name a host of the allow-list, like every address of the download).
  std::string api_base_url;
  /// The asset's system ("windows" or "linux") and the archive's file-name ending (".zip" or ".tar.gz").
  std::string os;
  std::string archive_extension;
  net::ClientOptions client;
  Renamer rename;  // platform::rename_path when empty
  std::uint64_t max_archive_bytes = kMaxJavaArchiveBytes;
  ExtractLimits extract_limits;
};

/// The settings of this build and environment.
DownloadSettings this_system_download_settings();

/// The API query:
/// {base}/v3/assets/latest/21/hotspot?architecture=x64&image_type=jdk&jvm_impl=hotspot&os={os}&vendor=eclipse
std::string assets_query_url(std::string_view api_base_url, std::string_view os);

/// The name of a download's staging folder in the runtime folder, before its UUID.
inline constexpr std::string_view kStagingPrefix = "java-staging-";

/// Removes what stopped downloads left in the runtime folder: staging folders that no running download claims
/// (in this program or in another running copy of it), and what platform::discard had not finished
/// removing. For the clean-up at start-up, in the background; never fails.
void remove_download_leftovers() noexcept;

/// Body of `java_download`: answers the status after the new runtime is installed. On failure the archive
/// and the staging folder are deleted, one "failed" event is sent, and Failure is thrown with its text.
records::DesktopJavaStatus java_download(core::AppHandle& app);
records::DesktopJavaStatus java_download(core::AppHandle& app, const JavaHost& host, const DownloadSettings& settings);

/// The pipeline (every event but "failed"). The staging folder is made and claimed (platform/work_area.h) once
/// the archive's address has passed the allow-list, and the claim goes when the pipeline ends. Throws Failure.
void download_java_runtime(core::AppHandle& app, const std::filesystem::path& runtime_dir,
                           const std::filesystem::path& staging_dir, const std::filesystem::path& archive,
                           const JavaHost& host, const DownloadSettings& settings);

/// The first `program_name` (ASCII case ignored) found depth first below `staging`, a plain file (links not
/// followed) under a folder named "bin" at least two levels below `staging`, so that its Java home is a
/// folder of its own inside. The test is made on the path relative to `staging`, never on the folders
/// above it.
std::optional<std::filesystem::path> find_java_home_in_dir(const std::filesystem::path& staging,
                                                           std::string_view program_name);

/// Installs `java_home` as `managed` without deleting the working runtime first: the old folder is renamed
/// aside, the new one renamed into place, and the old one discarded after (platform::discard); when the
/// second rename fails, the old one is renamed back. Throws Failure with the file system's text.
void install_java_home(const std::filesystem::path& java_home, const std::filesystem::path& managed,
                       const Renamer& rename);

}  // namespace velkor::java_runtime
