// A running copy of the program doing some work, as a process of its own: it claims the folder NAME in
// PARENT (platform/work_area.h), prints "claimed", and then ends at once, as a killed process ends (no claim
// let go, nothing removed), when the file STOP appears.
//   claim-holder PARENT NAME STOP
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>

#include "platform/work_area.h"

int main(int argc, char** argv) {
  if (argc != 4) return 100;
  try {
    const velkor::platform::WorkClaim claim = velkor::platform::WorkArea(argv[1]).create(argv[2]);
    std::puts("claimed");
    std::fflush(stdout);
    for (int i = 0; i < 6000 && !std::filesystem::exists(argv[3]); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::_Exit(9);
  } catch (const std::exception& error) {
    std::printf("%s\n", error.what());
    return 2;
  }
}
