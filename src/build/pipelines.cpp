/*
 * Wraps the pipelines in queueing, slot holding and error handling, so that their failures come
 * back as result records. A run first gets a job id and joins the queue, then waits for the slot,
 * then runs the pipeline followed by the clean-up. The job id made at queueing goes through all
 * events of the run, which ties them together. The slot is held by a local of the outer function
 * and is released only after the inner half has returned, so the clean-up still runs under it.
 */
#include "build/pipelines.h"

#include <optional>

#include "base/failure.h"
#include "build/build_slot.h"
#include "core/events.h"
#include "gradle_diagnostics/build_errors.h"
#include "platform/random.h"

namespace velkor::build {
namespace {

using gradle_diagnostics::build_error_message;
using gradle_diagnostics::classify_build_error;

// An empty function is allowed, as it is the default argument of the runs. Exceptions are
// swallowed so that the result already obtained from the pipeline is still returned.
void run_cleanup(const SlotCleanup& cleanup) {
  if (!cleanup) return;
  try {
    cleanup();
  } catch (...) {
    // The clean-up reports nothing to the run that triggered it.
  }
}

}  // namespace

// Code and message are derived from the failure text, which is also kept unchanged in `details`.
// The cause and log path are taken only from the arguments and never searched for in the text.
records::DesktopBuildJarResult failed_build_result(const std::string& failure_text, std::optional<std::string> log_path,
                                                   std::optional<std::string> main_cause) {
  records::DesktopBuildJarResult result{};
  result.success = false;
  records::DesktopBuildJarError error{};
  error.code = classify_build_error(failure_text);
  error.message = build_error_message(error.code, failure_text);
  error.details = failure_text;
  error.mainCause = std::move(main_cause);
  error.logPath = std::move(log_path);
  result.error = std::move(error);
  return result;
}

// The message is fixed; what went wrong is in `details`.
records::DesktopTestClientResult failed_test_client_result(const std::string& job_id, const std::string& failure_text,
                                                           std::optional<std::string> log_path) {
  records::DesktopTestClientResult result{};
  result.success = false;
  result.jobId = job_id;
  result.message = "Falha ao executar Run Test Client.";
  result.logPath = std::move(log_path);
  result.details = failure_text;
  return result;
}

std::string failed_build_answer(const std::string& failure_text) {
  return records::to_compact_json(failed_build_result(failure_text));
}

std::string failed_test_client_answer(const std::string& failure_text) {
  return records::to_compact_json(failed_test_client_result(new_job_id(), failure_text));
}

std::string new_job_id() { return platform::random_uuid(); }

// The queue is joined before the event is sent because the event carries the position that joining
// returns. The caller must take the slot afterwards, as build_jar does.
std::string queue_build_jar(core::AppHandle& app, BuildState& state) {
  std::string job_id = new_job_id();
  const std::uint64_t position = join_build_queue(state);
  events::emit_build_progress(app, queue_event("Fila: aguardando slot de compilação local...", 620, job_id, position));
  return job_id;
}

// The hold is not used in the body; asking for it makes a caller show that it has the slot.
records::DesktopBuildJarResult build_jar_holding_slot(const BuildSlotHold&, core::AppHandle& app,
                                                      const records::BuildJarPayload& payload,
                                                      const std::string& job_id, const LocalBuildPipeline& pipeline,
                                                      const SlotCleanup& cleanup) {
  records::DesktopBuildJarResult result{};
  try {
    // RunFailure derives from base::Failure, so its handler must come first; the other way round,
    // the log path and main cause would be lost. The last handler marks its text as an internal
    // error, since it was not worded for the user.
    result = pipeline(payload, app, job_id);
  } catch (const RunFailure& failure) {
    result = failed_build_result(failure.text(), failure.log_path(), failure.main_cause());
  } catch (const base::Failure& failure) {
    result = failed_build_result(failure.text());
  } catch (const std::exception& error) {
    result = failed_build_result(std::string("Erro interno no comando build_jar: ") + error.what());
  }
  // Reached after success and after each failure handled above, before the caller can release the
  // slot.
  run_cleanup(cleanup);
  return result;
}

records::DesktopBuildJarResult build_jar(core::AppHandle& app, BuildState& state,
                                         const records::BuildJarPayload& payload, const LocalBuildPipeline& pipeline,
                                         const SlotCleanup& cleanup) {
  const std::string job_id = queue_build_jar(app, state);
  // Blocks until the slot is free. It is released when this function returns, after the result has
  // been built.
  const BuildSlotHold slot(state);
  return build_jar_holding_slot(slot, app, payload, job_id, pipeline, cleanup);
}

// The page gets two events: one with the stage "queue" for the test client's own progress, and a
// build progress event, which alone carries the position in the queue.
std::string queue_test_client(core::AppHandle& app, BuildState& state) {
  std::string job_id = new_job_id();
  const std::uint64_t position = join_build_queue(state);
  records::DesktopTestClientProgressEvent stage{};
  stage.stage = "queue";
  stage.message = "Fila: aguardando slot para runClient local...";
  stage.jobId = job_id;
  events::emit_test_client_progress(app, stage);
  events::emit_build_progress(app, queue_event("Fila: runClient aguardando slot local...", 900, job_id, position));
  return job_id;
}

records::DesktopTestClientResult run_test_client_holding_slot(const BuildSlotHold&, core::AppHandle& app,
                                                              const records::BuildJarPayload& payload,
                                                              const std::string& job_id,
                                                              const TestClientPipeline& pipeline,
                                                              const SlotCleanup& cleanup) {
  records::DesktopTestClientResult result{};
  // The handlers only note the failure; whether this holds a value later decides between success
  // and failure. The log path stays empty when the run failed before it had a log, as with a
  // missing Java runtime.
  std::optional<std::string> failure_text;
  std::optional<std::string> log_path;
  try {
    result = pipeline(payload, app, job_id);
  } catch (const RunFailure& failure) {
    failure_text = failure.text();
    log_path = failure.log_path();
  } catch (const base::Failure& failure) {
    failure_text = failure.text();
  } catch (const std::exception& error) {
    failure_text = std::string("Erro interno no comando run_test_client: ") + error.what();
  }
  // Runs before the "failed" event, so when the page hears of the failure the clean-up is already
  // over.
  run_cleanup(cleanup);
  if (failure_text) {
    result = failed_test_client_result(job_id, *failure_text, log_path);
    records::DesktopTestClientProgressEvent failed{};
    failed.stage = "failed";
    // The event shows the full failure text as its message, while the returned record has a fixed
    // message and keeps that text in `details`.
    failed.message = *failure_text;
    failed.jobId = job_id;
    failed.logPath = result.logPath;
    events::emit_test_client_progress(app, failed);
  }
  return result;
}

records::DesktopTestClientResult run_test_client(core::AppHandle& app, BuildState& state,
                                                 const records::BuildJarPayload& payload,
                                                 const TestClientPipeline& pipeline, const SlotCleanup& cleanup) {
  const std::string job_id = queue_test_client(app, state);
  // As in build_jar, the slot is taken only after queueing and outlives the clean-up and the
  // "failed" event.
  const BuildSlotHold slot(state);
  return run_test_client_holding_slot(slot, app, payload, job_id, pipeline, cleanup);
}

}  // namespace velkor::build
