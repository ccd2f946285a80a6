#include "platform/opener.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include "base/ascii.h"
#include "base/failure.h"

namespace velkor::platform {

namespace {

[[noreturn]] void throw_gerror(GError* error, const char* fallback) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
  if (error != nullptr) g_error_free(error);
  throw base::Failure(text);
}

class GioOpener final : public Opener {
 public:
  void open_uri(const std::string& uri) override {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
      throw_gerror(error, "nenhum aplicativo disponível para o endereço");
    }
  }

  void open_path(const std::filesystem::path& path) override {
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    g_object_unref(file);
    std::string text = uri != nullptr ? uri : "";
    g_free(uri);
    open_uri(text);
  }
};

bool has_desktop_entry_name(const std::filesystem::path& path) {
  return base::ascii_iequals(path.extension().string(), ".desktop");
}

}  // namespace

std::unique_ptr<Opener> make_system_opener() { return std::make_unique<GioOpener>(); }

bool may_open_local_path(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;  // follows links: the target decides
  if (S_ISDIR(info.st_mode)) return true;
  if (!S_ISREG(info.st_mode)) return false;
  if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return false;
  if (has_desktop_entry_name(path)) return false;
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(path, ec);
  return ec || !has_desktop_entry_name(resolved);
}

}  // namespace velkor::platform
