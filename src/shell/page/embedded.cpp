// The program's own page assets, compiled in from the page's build output.

#include "shell/assets.h"

namespace velkor::shell {

std::optional<std::string> read_embedded_asset(std::string_view path) { return read_asset(embedded_assets(), path); }

}  // namespace velkor::shell
