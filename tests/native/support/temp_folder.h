#pragma once
// The one temporary-folder fixture of the native tests, and small helpers for tests that touch the file
// system and the environment.

#include <stdlib.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace velkor::testing {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end (after the
/// permissions that a test took away inside it are given back, so that nothing is left behind).
class TempFolder {
 public:
  TempFolder() {
#ifdef _WIN32
    // No mkdtemp: a random name, created only when it does not exist yet.
    std::mt19937_64 engine{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto candidate =
          std::filesystem::temp_directory_path() / ("velkor-test-" + std::to_string(engine() % 1000000000));
      if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
        path_ = candidate;
        return;
      }
    }
    throw std::runtime_error("CreateDirectoryW failed");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "velkor-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  ~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// Sets (or, with nullopt, unsets) an environment variable, in the system's block (what the program reads,
/// in UTF-16, on Windows) and the C runtime's copy (getenv) both.
inline void set_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  auto wide = [](const std::string& text) {
    std::wstring out(text.size(), L'\0');
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                        static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
  };
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
  ::SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
#else
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

/// Sets (or, with nullopt, unsets) an environment variable and restores it at the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = std::string(old);
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  void set(const std::optional<std::string>& value) { set_env(name_, value); }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/// Writes `bytes` as the whole file, creating the folders above it.
inline void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// A path's text with the system's own separators, as the program reports paths that it made absolute
/// (on Linux the text unchanged).
inline std::string native_text(std::filesystem::path path) { return path.make_preferred().string(); }

/// Whether permission bits bind this process (they do not bind the superuser; Windows has no such bits).
inline bool is_superuser() {
#ifdef _WIN32
  return false;
#else
  return ::geteuid() == 0;
#endif
}

/// Writes an executable shell script.
inline void write_script(const std::filesystem::path& path, const std::string& body) {
  write_bytes(path, "#!/bin/sh\n" + body);
#ifndef _WIN32
  ::chmod(path.c_str(), 0755);
#endif
}

}  // namespace velkor::testing
