#include "platform/opener.h"

namespace velkor::platform {

std::string_view local_path_of_file_uri_path(std::string_view uri_path) noexcept {
#ifdef _WIN32
  if (uri_path.size() >= 3 && uri_path[0] == '/' && uri_path[2] == ':') uri_path.remove_prefix(1);
#endif
  return uri_path;
}

}  // namespace velkor::platform
