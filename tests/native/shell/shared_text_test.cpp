// Texts between the window's process and its web process: inline or in a sealed memory file, read back whole,
// and a memory file that could still change under its reader refused.

#include "shell/gtk/shared_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace velkor::shell {
namespace {

std::string text_of(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data != nullptr ? data : "", size);
}

// Packs and unpacks as the two sides do; the empty optional stands for "nothing carried".
std::optional<std::string> round_trip(std::string text, bool* in_file = nullptr) {
  GBytes* packed = bytes_of(std::move(text));
  const auto [parameters, fds] = pack_text(packed);
  g_bytes_unref(packed);
  if (parameters == nullptr) return std::nullopt;
  g_variant_ref_sink(parameters);
  if (in_file != nullptr) *in_file = fds != nullptr;
  GBytes* bytes = unpack_text(parameters, fds);
  g_variant_unref(parameters);
  if (fds != nullptr) g_object_unref(fds);
  if (bytes == nullptr) return std::nullopt;
  std::string out = text_of(bytes);
  g_bytes_unref(bytes);
  return out;
}

TEST(SharedText, SmallTextsGoInlineAndLargeOnesInAMemoryFileBothWhole) {
  struct Case {
    std::string text;
    bool in_file;
  };
  std::string large(kSharedTextBytes, 'x');
  large[0] = '\0';
  large[large.size() - 1] = '\xff';  // bytes as they are, whatever they are
  const Case cases[] = {
      {"", false},   {std::string("a\0b\xc3\xa7", 5), false},   {std::string(kSharedTextBytes - 1, 'y'), false},
      {large, true}, {std::string(5 << 20, 'z') + "end", true},
  };
  for (const auto& c : cases) {
    bool in_file = false;
    const auto out = round_trip(c.text, &in_file);
    ASSERT_TRUE(out.has_value()) << c.text.size();
    EXPECT_EQ(*out, c.text) << c.text.size();
    EXPECT_EQ(in_file, c.in_file) << c.text.size();
  }
}

// A memory file without the seals, as a misbehaving peer might send it: refused rather than mapped.
TEST(SharedText, AnUnsealedOrForeignDescriptorIsRefused) {
  int fd = memfd_create("unsealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "{}", 2), 2);
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);
  GVariant* handle = g_variant_ref_sink(g_variant_new_handle(0));
  EXPECT_EQ(unpack_text(handle, fds), nullptr);

  // Sealed against growing only: it could still shrink under the mapping.
  int grow_only = memfd_create("grow-only", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  ASSERT_EQ(write(grow_only, "{}", 2), 2);
  ASSERT_EQ(fcntl(grow_only, F_ADD_SEALS, F_SEAL_GROW), 0);
  GUnixFDList* partly = g_unix_fd_list_new_from_array(&grow_only, 1);
  EXPECT_EQ(unpack_text(handle, partly), nullptr);

  // A handle past the list, a handle without a list, and a parameter of another type.
  GVariant* past = g_variant_ref_sink(g_variant_new_handle(3));
  EXPECT_EQ(unpack_text(past, fds), nullptr);
  EXPECT_EQ(unpack_text(handle, nullptr), nullptr);
  GVariant* string = g_variant_ref_sink(g_variant_new_string("{}"));
  EXPECT_EQ(unpack_text(string, nullptr), nullptr);
  EXPECT_EQ(unpack_text(nullptr, nullptr), nullptr);

  g_variant_unref(string);
  g_variant_unref(past);
  g_variant_unref(handle);
  g_object_unref(partly);
  g_object_unref(fds);
}

}  // namespace
}  // namespace velkor::shell
