// The single-instance channel on Windows is not built yet: every call fails with a clear error, so that a
// caller falls back to running alone rather than believing a hand-over happened.

#include "platform/single_instance.h"

namespace velkor::platform {

std::filesystem::path single_instance_dir(std::string_view /*key*/) {
  throw SingleInstanceError("instância única: ainda não disponível no Windows");
}

InstanceClaim claim_single_instance(std::string_view /*key*/, const InstanceMessage& /*mine*/) {
  throw SingleInstanceError("instância única: ainda não disponível no Windows");
}

InstanceMessage current_instance_message() {
  throw SingleInstanceError("instância única: ainda não disponível no Windows");
}

}  // namespace velkor::platform
