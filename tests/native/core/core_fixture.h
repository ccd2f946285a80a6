#pragma once
// A data folder of its own for every test (LOCALAPPDATA points into a scratch folder), no configuration
// variables from the caller's environment, and the default services restored afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

#include "core/paths.h"
#include "core/services.h"
#include "scratch.h"
#include "shell/app_handle.h"

namespace velkor::testing {

class CoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    core::set_protector(nullptr);
    core::set_opener(nullptr);
  }
  std::filesystem::path data() const { return root_ / "VelkorAI"; }

  ScratchDir root_;
  ScopedEnv local_{"LOCALAPPDATA", root_.path().string()};
  ScopedEnv channel_{"VELKOR_DESKTOP_CHANNEL", std::nullopt};
  ScopedEnv stable_{"VELKOR_DESKTOP_API_BASE_STABLE", std::nullopt};
  ScopedEnv beta_{"VELKOR_DESKTOP_API_BASE_BETA", std::nullopt};
  ScopedEnv dev_{"VELKOR_DESKTOP_API_BASE_DEV", std::nullopt};
  ScopedEnv feed_{"VELKOR_DESKTOP_UPDATE_FEED_URL", std::nullopt};
};

/// The failure text of `fn`, or "<no failure>".
inline std::string failure_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Failure& error) {
    return error.what();
  }
  return "<no failure>";
}

class NoDialogs final : public shell::Dialogs {
 public:
  std::optional<shell::DialogChoice> pick_folder(const shell::FolderDialogOptions&) override {
    throw Failure("no dialogs in this test");
  }
  std::optional<shell::DialogChoice> save_file(const shell::SaveDialogOptions&) override {
    throw Failure("no dialogs in this test");
  }
};

/// An application handle that records the events sent to it.
class RecordingApp final : public shell::AppHandle {
 public:
  void emit(std::string_view event, std::string payload_json) noexcept override {
    std::lock_guard guard(mutex_);
    events_.emplace_back(std::string(event), std::move(payload_json));
  }
  shell::Dialogs& dialogs() override { return dialogs_; }
  std::string package_version() const override { return "0.6.4"; }
  void show_main_window() noexcept override {}
  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard guard(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
  NoDialogs dialogs_;
};

}  // namespace velkor::testing
