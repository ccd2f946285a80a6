#pragma once
// A data folder of its own for every test (LOCALAPPDATA points into a scratch folder), no configuration
// variables from the caller's environment, and the default services restored afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/paths.h"
#include "core/services.h"
#include "support/failure_text.h"
#include "support/fake_app.h"
#include "support/temp_folder.h"

namespace velkor::testing {

class CoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    core::set_protector(nullptr);
    core::set_opener(nullptr);
  }
  std::filesystem::path data() const { return root_ / "VelkorAI"; }

  TempFolder root_;
  ScopedEnv local_{"LOCALAPPDATA", root_.path().string()};
  ScopedEnv channel_{"VELKOR_DESKTOP_CHANNEL", std::nullopt};
  ScopedEnv stable_{"VELKOR_DESKTOP_API_BASE_STABLE", std::nullopt};
  ScopedEnv beta_{"VELKOR_DESKTOP_API_BASE_BETA", std::nullopt};
  ScopedEnv dev_{"VELKOR_DESKTOP_API_BASE_DEV", std::nullopt};
  ScopedEnv feed_{"VELKOR_DESKTOP_UPDATE_FEED_URL", std::nullopt};
};

/// An application handle that records the events sent to it.
using RecordingApp = FakeApp;

}  // namespace velkor::testing
