#pragma once
// The names of the single-instance objects on Windows, for the channel and for the tests that knock on it.
// Both carry the user's SID, so that each user has their own; the pipe name carries the session as well,
// because pipe names are machine-wide while the `Local\` mutex is per session.

#include <string>
#include <string_view>

namespace velkor::platform::windows {

/// The current user's SID in its string form ("S-1-5-21-…"); throws SingleInstanceError when unreadable.
std::wstring current_user_sid();

/// `\\.\pipe\<key>-<sid>-<session>`: the pipe the running instance listens on.
std::wstring instance_pipe_name(std::string_view key);

/// `Local\<key>-<sid>`: the mutex the running instance holds.
std::wstring instance_mutex_name(std::string_view key);

}  // namespace velkor::platform::windows
