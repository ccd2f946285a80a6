// Body of the capabilities command.

#include "core/capabilities.h"

#include "base/build_info.h"
#include "records/app_records.h"
#include "records/codec.h"

namespace velkor::core {

// Sets just the platform; the localBuild and updater values come from the record's own defaults,
// which the conversion writes out.
json::Value get_capabilities() {
  records::DesktopCapabilities capabilities;
  capabilities.platform = std::string(base::kPlatformName);
  return records::to_json_value(capabilities);
}

}  // namespace velkor::core
