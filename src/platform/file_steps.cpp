#include "platform/file_steps.h"

#include <atomic>

namespace velkor::platform {

namespace {
std::atomic<FileStepHook> installed{nullptr};
}  // namespace

void set_file_step_hook(FileStepHook hook) noexcept { installed.store(hook, std::memory_order_release); }

void before_file_step(FileStep step, const std::filesystem::path& path) {
  if (const FileStepHook hook = installed.load(std::memory_order_acquire)) hook(step, path);
}

}  // namespace velkor::platform
