#pragma once
// Sealed memory files: bytes written once into an anonymous memory file whose seals forbid it to shrink, grow
// or change, so that another process may map it and read it safely. Header-only, so that the web-process
// extension, which links no library of ours, uses it as the window does.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>

namespace velkor::platform {

/// A memory file can neither shrink nor change once these seals are set: its reader may map it safely.
inline constexpr int kSealedMemorySeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

/// A new, empty memory file named `name` that may be sealed: its descriptor (close-on-exec, the caller's to
/// close), or -1.
inline int make_memory_file(const char* name) { return memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING); }

/// Appends the `size` bytes at `data` to the memory file `fd`; false when they could not all be written.
inline bool write_memory_file(int fd, const char* data, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

/// Closes a memory file's descriptor.
inline void close_memory_file(int fd) { close(fd); }

/// Seals the memory file `fd` with kSealedMemorySeals; false when it could not be sealed.
inline bool seal_memory_file(int fd) { return fcntl(fd, F_ADD_SEALS, kSealedMemorySeals) == 0; }

/// A memory file named `name` holding the `size` bytes at `data`, sealed with kSealedMemorySeals; its
/// descriptor (close-on-exec, the caller's to close), or -1 when the file could not be made, written whole or
/// sealed.
inline int make_sealed_memory_file(const char* name, const char* data, std::size_t size) {
  int fd = make_memory_file(name);
  if (fd >= 0 && !(write_memory_file(fd, data, size) && seal_memory_file(fd))) {
    close(fd);
    fd = -1;
  }
  return fd;
}

/// A read-only mapping of a memory file; an empty file has no mapping (address null, size 0).
struct SealedMapping {
  void* address = nullptr;
  std::size_t size = 0;
};

/// Maps the memory file `fd` read-only when it is sealed at least against shrinking and writing, and closes
/// `fd` in every case. nullopt when it is not sealed so, its size cannot be read, or it cannot be mapped.
inline std::optional<SealedMapping> map_sealed_memory_file(int fd) {
  struct stat info {};
  const int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0 || (seals & (F_SEAL_SHRINK | F_SEAL_WRITE)) != (F_SEAL_SHRINK | F_SEAL_WRITE) ||
      fstat(fd, &info) != 0 || info.st_size < 0) {
    close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) {
    close(fd);
    return SealedMapping{};
  }
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) return std::nullopt;
  return SealedMapping{mapped, size};
}

/// Ends a mapping of map_sealed_memory_file.
inline void unmap_sealed_memory(const SealedMapping& mapping) {
  if (mapping.address != nullptr) munmap(mapping.address, mapping.size);
}

}  // namespace velkor::platform
