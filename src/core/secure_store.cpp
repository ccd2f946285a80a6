// Bodies of the protected-entry commands: the sign-in session and the GitHub access token, each in a file
// of its own in the data folder's auth folder holding exactly the protector's output. The entry commands run
// one at a time.
//
// Nothing here logs or reports a secret: failure texts name the failing step, never the data.

#include "core/secure_store.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "base/utf8.h"
#include "core/paths.h"
#include "core/services.h"
#include "platform/files.h"

namespace velkor::core {

namespace {

constexpr std::string_view kSessionEntry = "session";
constexpr std::string_view kGithubTokenEntry = "github-token";

using platform::metadata_readable;

// A protected session or token is a few kilobytes: an entry's file is never read beyond this, nor written.
constexpr std::uint64_t kMaxEntryFileBytes = std::uint64_t{4} << 20;

std::mutex& entries_mutex() {
  static std::mutex mutex;
  return mutex;
}

void remove_quietly(const std::filesystem::path& path) noexcept {
  try {
    platform::remove_file(path);
  } catch (...) {
  }
}

/// Protects `plain` and replaces the entry's file with the result. The folder is created first, closed to
/// other users; a protection failure leaves the file as it was.
void write_entry(const std::filesystem::path& path, std::string_view entry, std::string_view plain) {
  platform::create_folders(path.parent_path());
  std::error_code ignored;
  std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ignored);
  const std::string sealed = current_protector()->protect(entry, plain);
  if (sealed.size() > kMaxEntryFileBytes) {
    throw base::Failure("Dados protegidos grandes demais: o limite é de " + std::to_string(kMaxEntryFileBytes >> 20) +
                        " MiB.");
  }
  platform::replace_file(path, sealed, 0600);
}

/// The unprotected bytes of the entry's file; nullopt when there is no usable file. An unusable file
/// (empty, or data the protector refuses) is deleted; when the protector could not run at all the file
/// is kept, since nothing is known to be wrong with it. A file that exists but cannot be read fails, and so does
/// anything but a regular file of a bounded size (a link, a FIFO, a folder), with a text that names it.
std::optional<std::string> read_entry(const std::filesystem::path& path, std::string_view entry) {
  if (!metadata_readable(path)) return std::nullopt;
  const std::string sealed = platform::read_regular_file(path, kMaxEntryFileBytes);
  if (sealed.empty()) {
    remove_quietly(path);
    return std::nullopt;
  }
  try {
    return current_protector()->unprotect(entry, sealed);
  } catch (const platform::ProtectorUnavailable&) {
    return std::nullopt;
  } catch (const base::Failure&) {
    remove_quietly(path);
    return std::nullopt;
  }
}

bool clear_entry(const std::filesystem::path& path) noexcept {
  try {
    if (metadata_readable(path)) remove_quietly(path);
  } catch (...) {
  }
  return true;
}

}  // namespace

bool auth_secure_set_session(const records::DesktopSecureSessionState& payload) {
  const std::lock_guard lock(entries_mutex());
  records::DesktopSecureSessionState session;
  session.accessToken = std::string(base::trim_white_space(payload.accessToken));
  session.refreshToken = std::string(base::trim_white_space(payload.refreshToken));
  if (session.accessToken.empty() || session.refreshToken.empty()) {
    throw base::Failure("Sessão inválida para persistência segura.");
  }
  if (payload.userJson) {
    const std::string_view user = base::trim_white_space(*payload.userJson);
    if (!user.empty()) session.userJson = std::string(user);
  }
  write_entry(session_file_path(), kSessionEntry, records::to_compact_json(session));
  return true;
}

std::optional<records::DesktopSecureSessionState> auth_secure_get_session() {
  const std::lock_guard lock(entries_mutex());
  const auto path = session_file_path();
  const auto plain = read_entry(path, kSessionEntry);
  if (!plain) return std::nullopt;
  records::DesktopSecureSessionState session;
  try {
    if (!base::is_valid_utf8(*plain)) throw base::Failure("stream did not contain valid UTF-8");
    session = records::from_json_text<records::DesktopSecureSessionState>(*plain);
  } catch (const base::Failure&) {
    remove_quietly(path);
    return std::nullopt;
  }
  if (base::trim_white_space(session.accessToken).empty() || base::trim_white_space(session.refreshToken).empty()) {
    remove_quietly(path);
    return std::nullopt;
  }
  return session;
}

bool auth_secure_clear_session() {
  const std::lock_guard lock(entries_mutex());
  return clear_entry(session_file_path());
}

bool auth_secure_set_github_token(const std::string& token) {
  const std::lock_guard lock(entries_mutex());
  const std::string_view trimmed = base::trim_white_space(token);
  if (trimmed.empty()) throw base::Failure("Token GitHub inválido para persistência segura.");
  write_entry(github_token_file_path(), kGithubTokenEntry, trimmed);
  return true;
}

std::optional<std::string> auth_secure_get_github_token() {
  const std::lock_guard lock(entries_mutex());
  const auto path = github_token_file_path();
  const auto plain = read_entry(path, kGithubTokenEntry);
  if (!plain) return std::nullopt;
  const std::string_view token = base::is_valid_utf8(*plain) ? base::trim_white_space(*plain) : "";
  if (token.empty()) {
    remove_quietly(path);
    return std::nullopt;
  }
  return std::string(token);
}

bool auth_secure_clear_github_token() {
  const std::lock_guard lock(entries_mutex());
  return clear_entry(github_token_file_path());
}

}  // namespace velkor::core
