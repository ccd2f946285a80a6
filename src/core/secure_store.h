#pragma once
// The protected entries: the sign-in session and the GitHub access token, each sealed by the protector of
// core/services.h in a file of its own in the data folder's auth folder. Each body throws Failure with the
// exact text the page receives.

#include <optional>
#include <string>

#include "records/app_records.h"

namespace velkor::core {

// The protected session.
bool auth_secure_set_session(const records::DesktopSecureSessionState& payload);
std::optional<records::DesktopSecureSessionState> auth_secure_get_session();
bool auth_secure_clear_session();

// The protected GitHub access token.
bool auth_secure_set_github_token(const std::string& token);
std::optional<std::string> auth_secure_get_github_token();
bool auth_secure_clear_github_token();

}  // namespace velkor::core
