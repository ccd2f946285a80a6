#pragma once
// Making a file or folder look old: the tests of the build cache's pruning, which goes by age.

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace velkor::testing {

/// Sets the entry's own last-write time (a link's, not its target's) to `age_seconds` ago.
inline void age(const std::filesystem::path& path, std::int64_t age_seconds) {
#ifdef _WIN32
  // The entry itself, a folder included (the C library's utime opens files only).
  const HANDLE handle =
      ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER when{{now.dwLowDateTime, now.dwHighDateTime}};
  when.QuadPart -= static_cast<ULONGLONG>(age_seconds) * 10'000'000;  // 100 ns units
  const FILETIME then{when.LowPart, when.HighPart};
  const bool set = ::SetFileTime(handle, nullptr, nullptr, &then);
  ::CloseHandle(handle);
  ASSERT_TRUE(set) << path;
#else
  const timespec when{static_cast<time_t>(::time(nullptr) - age_seconds), 0};
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
#endif
}

}  // namespace velkor::testing
