// The single local build slot: runs are served in order of arrival, report their queue positions and leave
// the waiting counter at zero.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "build/pipelines.h"
#include "records/json.h"
#include "support/fake_app.h"

namespace velkor::build {
namespace {

using namespace std::chrono_literals;

// The payload carries no mod files; the pipelines in these tests are stand-alone lambdas that
// ignore it.
records::BuildJarPayload sample_payload() {
  records::BuildJarPayload payload{};
  payload.mod.name = "Teste";
  payload.mod.modid = "teste";
  payload.version = "1.21.1";
  payload.loader = "Fabric";
  return payload;
}

// Polls for about five seconds, 500 tries with 10 ms between them, then looks one last time. The
// condition runs on the calling thread, so it must take whatever lock its data needs.
bool wait_until(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

/// Waits for the slot as a run of the command layer does, its hand-on kept here to run when the test says.
struct Waiter {
  // Continuations given out by the slot. Storing them instead of running them lets a test look at
  // the state between the hand-over and the moment the run goes on.
  std::vector<std::function<void()>> handed_on;
  std::vector<int> served;
  // Keeps the slot taken: a served run lasts until its hold is destroyed, so clearing this vector
  // is how a test ends the run.
  std::vector<BuildSlotHold> holds;

  // Joining comes first, because it counts the run as waiting, and being served takes it off that
  // count again. Both callbacks capture this object, so it must stay in place while a run is
  // queued.
  void wait(BuildState& state, int run) {
    (void)join_build_queue(state);
    wait_for_build_slot(
        state, [this](std::function<void()> go_on) { handed_on.push_back(std::move(go_on)); },
        [this, run](BuildSlotHold slot) {
          served.push_back(run);
          holds.push_back(std::move(slot));
        });
  }
};

TEST(BuildSlot, AFreeSlotIsGrantedAtOnceOnTheCallersThread) {
  BuildState state;
  Waiter waiter;
  waiter.wait(state, 1);
  EXPECT_EQ(waiter.served, std::vector<int>{1});
  // The hand-on was not used: with the slot free, the served callback ran inside the call to wait
  // itself.
  EXPECT_TRUE(waiter.handed_on.empty());
  EXPECT_EQ(state.build_queue_waiting.load(), 0u);
  // Occupancy counts the holder as well as those queued, while the waiting counter leaves the
  // holder out.
  EXPECT_EQ(state.build_slot.occupancy(), 1u);

  // The hold moves with its run and frees the slot once, when the last holder goes.
  BuildSlotHold moved(std::move(waiter.holds.back()));
  // Destroys the moved-from hold, which must not free the slot, as it no longer owns it.
  waiter.holds.clear();
  EXPECT_EQ(state.build_slot.occupancy(), 1u);
  { const BuildSlotHold gone(std::move(moved)); }
  EXPECT_EQ(state.build_slot.occupancy(), 0u);
}

TEST(BuildSlot, WaitingRunsHoldNoThreadAndAreHandedTheSlotInOrderOfArrival) {
  BuildState state;
  Waiter waiter;
  // An optional lets the test release the hold at a chosen point with reset().
  std::optional<BuildSlotHold> running;
  (void)join_build_queue(state);
  running.emplace(state);  // a run in progress holds the slot
  for (int run = 1; run <= 3; ++run) waiter.wait(state, run);
  EXPECT_TRUE(waiter.served.empty());
  EXPECT_TRUE(waiter.handed_on.empty());
  EXPECT_EQ(state.build_queue_waiting.load(), 3u);
  // Four runs joined. Taking the hold removed the first from the waiting counter, which leaves
  // three waiting, and the holder makes the occupancy four.
  EXPECT_EQ(state.build_slot.occupancy(), 4u);

  // Freeing the slot hands it to the first waiter through its hand-on, not on the freeing thread; the run
  // counts as waiting until it goes on.
  running.reset();
  // Exactly one waiter is woken for one release. The check is fatal because the element is used
  // just below.
  ASSERT_EQ(waiter.handed_on.size(), 1u);
  EXPECT_TRUE(waiter.served.empty());
  EXPECT_EQ(state.build_queue_waiting.load(), 3u);
  waiter.handed_on[0]();
  EXPECT_EQ(waiter.served, std::vector<int>{1});
  EXPECT_EQ(state.build_queue_waiting.load(), 2u);

  // Clearing the holds ends run 1 and adds the continuation of run 2 at index 1; calling it serves
  // run 2, and the second pass does the same for run 3 at index 2. Continuations already used stay
  // in the vector, which is why its size grows to next + 1.
  for (std::size_t next = 1; next < 3; ++next) {
    waiter.holds.clear();  // the serving run ends
    ASSERT_EQ(waiter.handed_on.size(), next + 1);
    waiter.handed_on[next]();
  }
  EXPECT_EQ(waiter.served, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(state.build_queue_waiting.load(), 0u);
  waiter.holds.clear();
  EXPECT_EQ(state.build_slot.occupancy(), 0u);
}

TEST(BuildSlot, RunsAreServedFirstComeFirstServedWithTheirQueuePositions) {
  testing::FakeApp app;
  BuildState state;
  std::promise<void> release_first;
  // The gate that keeps the first run inside its pipeline while the others queue up behind it.
  std::shared_future<void> first_may_finish = release_first.get_future().share();
  // Guards the order list, which the run threads write and this thread reads while polling.
  std::mutex order_mutex;
  std::vector<std::string> order;
  std::atomic<int> cleanups{0};

  // The name and the flag are copied, since the returned lambda is used after this call has
  // returned. The rest is captured by reference and must outlive the asynchronous runs.
  auto pipeline_for = [&](std::string name, bool block) {
    return [&, name, block](const records::BuildJarPayload&, core::AppHandle&, const std::string&) {
      {
        std::lock_guard guard(order_mutex);
        order.push_back(name);
      }
      // Waits after the lock is released. Holding it here would block the poll below that reads
      // the list, and the gate would then not be opened.
      if (block) first_may_finish.wait();
      records::DesktopBuildJarResult result{};
      result.success = true;
      result.fileName = name + ".jar";
      return result;
    };
  };
  auto cleanup = [&] {
    ++cleanups;
    std::lock_guard guard(order_mutex);
    order.push_back("cleanup");
  };

  // The async policy gives the run its own thread, which is needed because build_jar returns only
  // when the run has finished.
  auto first = std::async(std::launch::async, [&] {
    return build_jar(app, state, sample_payload(), pipeline_for("first", true), cleanup);
  });
  // The first run must be inside its pipeline, and so hold the slot, before the second starts.
  // Each later run is also launched only after the one before it shows in the occupancy, which
  // fixes the order of arrival.
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard g(order_mutex);
    return order.size() == 1;
  }));
  auto second = std::async(std::launch::async, [&] {
    return build_jar(app, state, sample_payload(), pipeline_for("second", false), cleanup);
  });
  ASSERT_TRUE(wait_until([&] { return state.build_slot.occupancy() == 2; }));
  auto third = std::async(std::launch::async, [&] {
    return build_jar(app, state, sample_payload(), pipeline_for("third", false), cleanup);
  });
  ASSERT_TRUE(wait_until([&] { return state.build_slot.occupancy() == 3; }));
  // A test-client run shares the slot and the counter.
  auto client = std::async(std::launch::async, [&] {
    return run_test_client(
        app, state, sample_payload(),
        [&](const records::BuildJarPayload&, core::AppHandle&, const std::string& job_id) {
          std::lock_guard guard(order_mutex);
          order.push_back("client");
          records::DesktopTestClientResult result{};
          result.success = true;
          result.jobId = job_id;
          return result;
        },
        cleanup);
  });
  ASSERT_TRUE(wait_until([&] { return state.build_slot.occupancy() == 4; }));
  // One run holds the slot and three wait, the test client among them.
  EXPECT_EQ(state.build_queue_waiting.load(), 3u);

  release_first.set_value();
  // Each get() waits for its run to end, so the checks on the order and the counters below see the
  // final state.
  EXPECT_EQ(*first.get().fileName, "first.jar");
  EXPECT_EQ(*second.get().fileName, "second.jar");
  EXPECT_EQ(*third.get().fileName, "third.jar");
  EXPECT_TRUE(client.get().success);
  // First come, first served, and no run starts before the previous run's clean-up.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "cleanup", "second", "cleanup", "third", "cleanup", "client",
                                             "cleanup"}));
  EXPECT_EQ(state.build_queue_waiting.load(), 0u);
  EXPECT_EQ(state.build_slot.occupancy(), 0u);
  EXPECT_EQ(cleanups.load(), 4);

  // Each run sent its "queue" event first; the waiting positions were 1, then 1, 2 and 3.
  std::vector<std::int64_t> positions;
  for (const auto& event : app.events()) {
    // The test-client run also sends events under a name of its own, which are not counted here.
    if (event.name != "velkor://build-progress") continue;
    const json::Value payload = json::parse(event.payload);
    EXPECT_EQ(payload.find("phase")->as_string(), "queue");
    EXPECT_EQ(payload.find("progressPercent")->as_int(), 6);
    EXPECT_TRUE(payload.find("javaInUse")->is_null());
    EXPECT_EQ(payload.find("jobId")->as_string().size(), 36u);
    positions.push_back(payload.find("queuePending")->as_int());
  }
  // The first run had left the waiting counter before the second joined, so both report 1. The
  // third then finds one run ahead of it in the queue and the client finds two.
  EXPECT_EQ(positions, (std::vector<std::int64_t>{1, 1, 2, 3}));
}

TEST(BuildSlot, AFailedOrThrowingPipelineAnswersTheFailedRecordAndFreesTheSlot) {
  testing::FakeApp app;
  BuildState state;
  auto failing = [](const records::BuildJarPayload&, core::AppHandle&,
                    const std::string&) -> records::DesktopBuildJarResult {
    throw base::Failure("Java ausente ou inválido para build local. Causa principal: nenhum java");
  };
  auto throwing = [](const records::BuildJarPayload&, core::AppHandle&,
                     const std::string&) -> records::DesktopBuildJarResult { throw std::runtime_error("boom"); };

  // No clean-up is passed here, so these runs also cover the call without that argument.
  const auto failed = build_jar(app, state, sample_payload(), failing);
  EXPECT_FALSE(failed.success);
  ASSERT_TRUE(failed.error.has_value());
  EXPECT_EQ(failed.error->code, "JAR_BUILD_JAVA_MISSING");
  // The message stops before "Causa principal", and the code is chosen for this kind of failure.
  EXPECT_EQ(failed.error->message, "Java ausente ou inválido para build local.");
  EXPECT_FALSE(failed.fileName || failed.jarBase64 || failed.outputPath || failed.javaInUse);
  EXPECT_FALSE(failed.error->logPath.has_value());

  const auto internal = build_jar(app, state, sample_payload(), throwing);
  EXPECT_FALSE(internal.success);
  // An exception that is not a base::Failure still becomes a failed record, with its text behind a
  // prefix naming the command.
  EXPECT_EQ(internal.error->details, "Erro interno no comando build_jar: boom");

  // A failure quoting the page's own input keeps its whole text, NUL characters included.
  const std::string unsafe("Caminho inseguro detectado: a\0b.txt", 35);
  auto quoting = [&unsafe](const records::BuildJarPayload&, core::AppHandle&,
                           const std::string&) -> records::DesktopBuildJarResult { throw base::Failure(unsafe); };
  // The explicit length 35 covers 29 characters up to the "a", the NUL and the 5 of "b.txt".
  // Without it the string would end at the NUL, and the comparison could not show that the rest
  // survives.
  EXPECT_EQ(build_jar(app, state, sample_payload(), quoting).error->details, unsafe);
  // Three failed runs have passed through the slot by now, so a hold or a count left behind by one
  // of them would show here.
  EXPECT_EQ(state.build_slot.occupancy(), 0u);
  EXPECT_EQ(state.build_queue_waiting.load(), 0u);
}

TEST(BuildSlot, AFailedTestClientRunSendsQueueAndFailedEvents) {
  testing::FakeApp app;
  BuildState state;
  auto failing = [](const records::BuildJarPayload&, core::AppHandle&,
                    const std::string&) -> records::DesktopTestClientResult {
    // RunFailure carries the log path as a separate value beside the text that mentions it.
    throw RunFailure("runClient falhou | Log completo: /tmp/x.log", "/tmp/x.log", std::nullopt);
  };
  const auto result = run_test_client(app, state, sample_payload(), failing);
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.message, "Falha ao executar Run Test Client.");
  EXPECT_EQ(result.details, "runClient falhou | Log completo: /tmp/x.log");
  EXPECT_EQ(result.logPath, "/tmp/x.log");

  const auto events = app.events();
  // The exact count shows that a failed run sends nothing beyond its two queue events and the
  // final failed event.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "velkor://test-client-progress");
  EXPECT_EQ(events[0].payload,
            "{\"stage\":\"queue\",\"message\":\"Fila: aguardando slot para runClient local...\","
            "\"jobId\":\"" +
                result.jobId + "\",\"logPath\":null}");
  // Waiting is announced on the build channel too, with a text that names runClient.
  EXPECT_EQ(events[1].name, "velkor://build-progress");
  EXPECT_EQ(json::parse(events[1].payload).find("message")->as_string(), "Fila: runClient aguardando slot local...");
  EXPECT_EQ(json::parse(events[1].payload).find("etaSeconds")->as_int(), 900);
  EXPECT_EQ(events[2].payload,
            "{\"stage\":\"failed\",\"message\":\"runClient falhou | Log completo: /tmp/x.log\","
            "\"jobId\":\"" +
                result.jobId + "\",\"logPath\":\"/tmp/x.log\"}");

  // A text that only says it has a log (a mod file's path, a line the build printed) carries no log path.
  auto spoofing = [](const records::BuildJarPayload&, core::AppHandle&,
                     const std::string&) -> records::DesktopTestClientResult {
    throw base::Failure("Placeholder não resolvido detectado em a | Log completo: /tmp/evil.");
  };
  // The log path comes from the exception's own field and is not read out of its text, so the
  // plain base::Failure gives none even though its wording has the same form.
  EXPECT_EQ(run_test_client(app, state, sample_payload(), spoofing).logPath, std::nullopt);
}

}  // namespace
}  // namespace velkor::build
