/*
 * Builds a UUID from fill_random's bytes, throwing when that fails so unfilled bytes are never
 * formatted.
 */
#include "platform/random.h"

#include "base/failure.h"
#include "base/uuid.h"

namespace velkor::platform {

std::string random_uuid() {
  base::UuidBytes bytes{};
  if (!fill_random(bytes)) throw base::Failure(std::string(kNoRandomness));
  return base::format_uuid_v4(bytes);
}

}  // namespace velkor::platform
