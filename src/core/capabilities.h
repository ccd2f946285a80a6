#pragma once
// What this build of the program can do, as the page asks for it.

#include "records/json.h"

namespace velkor::core {

/// {"localBuild":true,"platform":<base::kPlatformName>,"updater":true}, keys in sorted order.
json::Value get_capabilities();

}  // namespace velkor::core
