#include <gtest/gtest.h>

#include "base/build_info.h"
#include "base/failure.h"
#include "platform/opener.h"

namespace velkor::platform {
namespace {

TEST(SystemOpener, AddressWithoutHandlerFailsWithTheSystemText) {
  // A scheme that nothing on any machine handles, so nothing is actually opened.
  auto opener = make_system_opener();
  try {
    opener->open_uri("x-velkor-test-no-handler:nothing");
    ADD_FAILURE() << "opened an address that has no handler";
  } catch (const base::Failure& error) {
    EXPECT_STRNE(error.what(), "");
  }
}

TEST(FileUriPath, DriveFormOnlyOnWindows) {
  const bool windows = base::kPlatformName == "windows";
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/C:/logs/run.log", windows ? "C:/logs/run.log" : "/C:/logs/run.log"},
      {"/tmp/C:/x", "/tmp/C:/x"},
      {"/C", "/C"},
      {"/", "/"},
  };
  for (const auto& [uri_path, local] : cases) EXPECT_EQ(local_path_of_file_uri_path(uri_path), local) << uri_path;
}

}  // namespace
}  // namespace velkor::platform
