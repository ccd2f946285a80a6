#pragma once
// Writing to a file descriptor and naming temporary files, for the Linux code of this folder (files,
// folder handles, file transfer, processes, key files). Internal to src/platform/linux.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace velkor::platform {

/// Writes all of `bytes` to `fd`, writing again after an interruption. False on a failure: errno says which.
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

/// How many characters random_suffix answers.
inline constexpr std::size_t kRandomSuffixLength = 12;

/// kRandomSuffixLength random lower-case letters and digits, for the name of a temporary file that sits
/// beside the one it becomes.
inline std::string random_suffix() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  for (std::size_t i = 0; i < kRandomSuffixLength; ++i) suffix.push_back(kDigits[engine() % 36]);
  return suffix;
}

}  // namespace velkor::platform
