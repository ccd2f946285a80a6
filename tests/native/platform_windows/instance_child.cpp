// A later start of the single-instance tests, as a process of its own: it claims the instance named by its
// first argument with its real command line and working directory, and prints what became of it.
//   instance_child KEY [ARG...]   prints "handed over" (exit 0), "primary" (exit 3) or the error (exit 2)
#include <cstdio>
#include <exception>
#include <string>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  try {
    const velkor::platform::InstanceClaim claim =
        velkor::platform::claim_single_instance(argv[1], velkor::platform::current_instance_message());
    if (claim.status == velkor::platform::InstanceStatus::HandedOver) {
      std::puts("handed over");
      return 0;
    }
    std::puts("primary");
    return 3;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 2;
  }
}
