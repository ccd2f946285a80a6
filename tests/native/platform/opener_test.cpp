#include <gtest/gtest.h>

#include "platform/opener.h"
#include "records/failure.h"

namespace velkor::platform {
namespace {

TEST(SystemOpener, AddressWithoutHandlerFailsWithTheSystemText) {
  // A scheme that nothing on any machine handles, so nothing is actually opened.
  auto opener = make_system_opener();
  try {
    opener->open_uri("x-velkor-test-no-handler:nothing");
    ADD_FAILURE() << "opened an address that has no handler";
  } catch (const Failure& error) {
    EXPECT_STRNE(error.what(), "");
  }
}

}  // namespace
}  // namespace velkor::platform
