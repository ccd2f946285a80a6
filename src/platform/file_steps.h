#pragma once
// The step hook of the file layer: every operation of files.h that changes the disk calls it just before it
// acts. The program never installs one, so it costs one relaxed load per step; tests install one to stop a
// save between any two steps (for example by ending a forked child there) and then check what a reopen sees.

#include <filesystem>

namespace velkor::platform {

enum class FileStep {
  CreateFolder,     // create_folders, once per call
  CreateFile,       // a new file is about to be created (replace_file's temporary, write_new_file, ...)
  WriteFile,        // its bytes are about to be written
  FlushFile,        // its bytes are about to be flushed
  FlushFileSystem,  // flush_file_system
  Move,             // a rename (over a file, or to a free name)
  RemoveFile,       // a file is about to be removed
  RemoveFolder,     // an empty folder is about to be removed
};

/// Called with the step and the path it acts on (for a rename, the destination).
using FileStepHook = void (*)(FileStep step, const std::filesystem::path& path);

/// Installs `hook` (nullptr removes it). Not for the program itself: only tests install a hook.
void set_file_step_hook(FileStepHook hook) noexcept;

/// Tells the installed hook, if any, about the next step.
void before_file_step(FileStep step, const std::filesystem::path& path);

}  // namespace velkor::platform
