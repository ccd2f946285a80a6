#pragma once
// The two runs that hold the single local build slot: building a mod's .jar and running the test client.
// Both answer their result record in every case; a failed run is an answer with `success` false.

#include <functional>
#include <string>

#include "build/build_slot.h"
#include "build/build_state.h"
#include "core/window_port.h"
#include "records/records.h"

namespace velkor::build {

/// The pipeline behind a run, called while the build slot is held. Answers the success record or throws
/// velkor::Failure with the failure text.
using LocalBuildPipeline = std::function<records::DesktopBuildJarResult(const records::BuildJarPayload&,
                                                                        core::AppHandle&, const std::string& job_id)>;
using TestClientPipeline = std::function<records::DesktopTestClientResult(const records::BuildJarPayload&,
                                                                          core::AppHandle&, const std::string& job_id)>;
/// What runs after a pipeline while the slot is still held.
using SlotCleanup = std::function<void()>;

/// The pipelines of this version (the local build and the test client come with a later version and fail
/// with a clear text until then).
records::DesktopBuildJarResult run_local_build(const records::BuildJarPayload& payload, core::AppHandle& app,
                                               const std::string& job_id);
records::DesktopTestClientResult run_test_client_pipeline(const records::BuildJarPayload& payload, core::AppHandle& app,
                                                          const std::string& job_id);

records::DesktopBuildJarResult build_jar(core::AppHandle& app, BuildState& state,
                                         const records::BuildJarPayload& payload,
                                         const LocalBuildPipeline& pipeline = run_local_build,
                                         const SlotCleanup& cleanup = {});
records::DesktopTestClientResult run_test_client(core::AppHandle& app, BuildState& state,
                                                 const records::BuildJarPayload& payload,
                                                 const TestClientPipeline& pipeline = run_test_client_pipeline,
                                                 const SlotCleanup& cleanup = {});

/// The two halves of each run, for a caller that waits for the slot without a thread (park_for_build_slot):
/// the first joins the queue and tells the page its place, answering the run's job id; the second runs with
/// the slot held by `slot`. build_jar and run_test_client are both halves with a blocking wait between.
std::string queue_build_jar(core::AppHandle& app, BuildState& state);
records::DesktopBuildJarResult build_jar_holding_slot(const BuildSlotHold& slot, core::AppHandle& app,
                                                      const records::BuildJarPayload& payload,
                                                      const std::string& job_id,
                                                      const LocalBuildPipeline& pipeline = run_local_build,
                                                      const SlotCleanup& cleanup = {});
std::string queue_test_client(core::AppHandle& app, BuildState& state);
records::DesktopTestClientResult run_test_client_holding_slot(
    const BuildSlotHold& slot, core::AppHandle& app, const records::BuildJarPayload& payload, const std::string& job_id,
    const TestClientPipeline& pipeline = run_test_client_pipeline, const SlotCleanup& cleanup = {});

/// The failed answer of a run, from its failure text.
records::DesktopBuildJarResult failed_build_result(const std::string& failure_text);
records::DesktopTestClientResult failed_test_client_result(const std::string& job_id, const std::string& failure_text);

/// The compact failed answer of `build_jar` (and of `run_test_client`, with a new job id) for an error that
/// escaped the run itself: these runs answer their failures inside their record.
std::string failed_build_answer(const std::string& failure_text);
std::string failed_test_client_answer(const std::string& failure_text);

/// A random version-4 UUID in lower-case hyphenated text.
std::string new_job_id();

}  // namespace velkor::build
