#pragma once
// The two runs that hold the single local build slot: building a mod's .jar and running the test client.
// Both answer their result record in every case; a failed run is an answer with `success` false.

#include <functional>
#include <optional>
#include <string>

#include "base/failure.h"
#include "build/build_slot.h"
#include "build/build_state.h"
#include "core/window_port.h"
#include "records/build_records.h"

namespace velkor::build {

/// A run's failure together with what the run itself knows of it: the log it wrote and the main cause of the
/// Gradle failure. These travel beside the text rather than being read back out of it, where a line printed
/// by the mod's own build script could pose as them.
class RunFailure : public base::Failure {
 public:
  RunFailure(const std::string& text, std::optional<std::string> log_path, std::optional<std::string> main_cause)
      : base::Failure(text), log_path_(std::move(log_path)), main_cause_(std::move(main_cause)) {}
  const std::optional<std::string>& log_path() const noexcept { return log_path_; }
  const std::optional<std::string>& main_cause() const noexcept { return main_cause_; }

 private:
  std::optional<std::string> log_path_;
  std::optional<std::string> main_cause_;
};

/// The pipeline behind a run, called while the build slot is held. Answers the success record or throws
/// velkor::base::Failure (or RunFailure) with the failure text.
using LocalBuildPipeline = std::function<records::DesktopBuildJarResult(const records::BuildJarPayload&,
                                                                        core::AppHandle&, const std::string& job_id)>;
using TestClientPipeline = std::function<records::DesktopTestClientResult(const records::BuildJarPayload&,
                                                                          core::AppHandle&, const std::string& job_id)>;
/// What runs after a pipeline while the slot is still held.
using SlotCleanup = std::function<void()>;

/// `build_jar`: queues, takes the slot, runs the pipeline and the clean-up, and answers after the slot is free.
records::DesktopBuildJarResult build_jar(core::AppHandle& app, BuildState& state,
                                         const records::BuildJarPayload& payload, const LocalBuildPipeline& pipeline,
                                         const SlotCleanup& cleanup = {});
/// `run_test_client`: as build_jar, with the test client's queue events and its "failed" event.
records::DesktopTestClientResult run_test_client(core::AppHandle& app, BuildState& state,
                                                 const records::BuildJarPayload& payload,
                                                 const TestClientPipeline& pipeline, const SlotCleanup& cleanup = {});

/// The two halves of each run, for a caller that waits for the slot without a thread (wait_for_build_slot):
/// the first joins the queue and tells the page its place, answering the run's job id; the second runs with
/// the slot held by `slot`. build_jar and run_test_client are both halves with a blocking wait between.
std::string queue_build_jar(core::AppHandle& app, BuildState& state);
records::DesktopBuildJarResult build_jar_holding_slot(const BuildSlotHold& slot, core::AppHandle& app,
                                                      const records::BuildJarPayload& payload,
                                                      const std::string& job_id, const LocalBuildPipeline& pipeline,
                                                      const SlotCleanup& cleanup = {});
std::string queue_test_client(core::AppHandle& app, BuildState& state);
records::DesktopTestClientResult run_test_client_holding_slot(const BuildSlotHold& slot, core::AppHandle& app,
                                                              const records::BuildJarPayload& payload,
                                                              const std::string& job_id,
                                                              const TestClientPipeline& pipeline,
                                                              const SlotCleanup& cleanup = {});

/// The failed answer of a run, from its failure text and what the run knows of it.
records::DesktopBuildJarResult failed_build_result(const std::string& failure_text,
                                                   std::optional<std::string> log_path = std::nullopt,
                                                   std::optional<std::string> main_cause = std::nullopt);
records::DesktopTestClientResult failed_test_client_result(const std::string& job_id, const std::string& failure_text,
                                                           std::optional<std::string> log_path = std::nullopt);

/// The compact failed answer of `build_jar` (and of `run_test_client`, with a new job id) for an error that
/// escaped the run itself: these runs answer their failures inside their record.
std::string failed_build_answer(const std::string& failure_text);
std::string failed_test_client_answer(const std::string& failure_text);

/// A random version-4 UUID in lower-case hyphenated text.
std::string new_job_id();

}  // namespace velkor::build
