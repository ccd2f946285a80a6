// The test client end to end with the fake wrapper, and the search for signs that the mod loaded.

#include <gtest/gtest.h>

#include "build/pipelines.h"
#include "build_fixture.h"

namespace velkor::build::test {
namespace {

using namespace std::chrono_literals;

// Drives run_test_client with the real pipeline and the fixture's environment. GoogleTest builds a
// new fixture for each test, so `state_` starts fresh every time but is shared by all runs within
// one test; a run must leave it ready for the next.
class TestClientTest : public BuildFixture {
 protected:
  records::DesktopTestClientResult run(const records::BuildJarPayload& payload) { return run(payload, environment()); }
  records::DesktopTestClientResult run(const records::BuildJarPayload& payload, const BuildEnvironment& env) {
    // The pipeline parameter has no place for an environment, so the lambda carries `env` in by
    // reference. The last argument is a callback with nothing to do in these tests.
    return run_test_client(
        app_, state_, payload,
        [&](const records::BuildJarPayload& p, core::AppHandle& app, const std::string& job_id) {
          return run_test_client_pipeline(p, app, job_id, env);
        },
        [] {});
  }
  /// "channel:stage-or-phase" of every event sent.
  std::vector<std::string> kinds() const {
    // Events on the progress channel are labelled by their stage; an event of any other name is
    // taken for a build event and read by its phase. The order of sending is kept, which lets
    // tests check how the two channels interleave.
    std::vector<std::string> out;
    for (const Event& e : events_of(app_)) {
      out.push_back(e.name == "velkor://test-client-progress" ? "client:" + e.field("stage")
                                                              : "build:" + e.field("phase"));
    }
    return out;
  }
  // The name is built from the job id, so the path can only be worked out once a run has returned
  // its result.
  fs::path log_of(const std::string& job) const {
    return cache() / "logs" / ("gradle-build-test-client-" + job + ".log");
  }
  BuildState state_;
};

// The loader is given with spaces around it and must still be accepted as Fabric.
TEST_F(TestClientTest, TheModSeenLoadingIsASuccess) {
  records::BuildJarPayload payload = mod("client-loaded", " Fabric ");
  const records::DesktopTestClientResult result = run(payload);
  ASSERT_TRUE(result.success) << result.details.value_or("");
  EXPECT_EQ(result.message, "Run Test Client concluído com sucesso.");
  EXPECT_EQ(result.logPath, log_of(result.jobId).string());
  EXPECT_EQ(result.details, std::nullopt);
  EXPECT_TRUE(testing::read_bytes(log_of(result.jobId)).starts_with("===== STDOUT =====\n[main/INFO]"));
  // The line break at the end is part of the search, so an argument added after these would make
  // it fail.
  EXPECT_NE(gradle_log().find("args: [runClient] [--no-daemon] [--stacktrace] [--console=plain]\n"), std::string::npos);
  // A successful run leaves no workspace behind, while a failed one in the next test keeps its
  // own.
  EXPECT_TRUE(workspaces().empty());

  EXPECT_EQ(kinds(), (std::vector<std::string>{"client:queue", "build:queue", "client:preparing", "client:running",
                                               "client:completed", "build:completed"}));
  // The positions used below follow from the sequence just checked: 2 is client:preparing, 3 is
  // client:running, and 4 and 5 are the two completed events.
  const std::vector<Event> sent = events_of(app_);
  EXPECT_EQ(sent[2].field("message"), "Preparando workspace temporário para Meu Mod...");
  EXPECT_EQ(sent[3].field("message"), "Iniciando runClient local (1.21.1)...");
  // Compared as raw text, which pins the order of the fields and that there are no others. The
  // same holds for the build event after it.
  EXPECT_EQ(app_.events()[4].payload,
            "{\"stage\":\"completed\",\"message\":\"runClient finalizado com sucesso.\","
            "\"jobId\":\"" +
                result.jobId + "\",\"logPath\":\"" + testing::json_path(log_of(result.jobId)) + "\"}");
  EXPECT_EQ(app_.events()[5].payload,
            "{\"phase\":\"completed\",\"message\":\"Test client concluído.\",\"progressPercent\":100,"
            "\"etaSeconds\":0,\"jobId\":\"" +
                result.jobId + "\",\"queuePending\":0,\"javaInUse\":" + records::to_compact_json(java()) + "}");
}

TEST_F(TestClientTest, ARunWithoutEvidenceReportsFailureOnly) {
  const records::DesktopTestClientResult result = run(mod("client-no-evidence"));
  ASSERT_FALSE(result.success);
  const std::string log = log_of(result.jobId).string();
  // The message stays general; the cause and the path of the log are in `details`.
  EXPECT_EQ(result.message, "Falha ao executar Run Test Client.");
  EXPECT_EQ(result.details,
            "Run Test Client concluiu, mas não houve evidência clara de carregamento do mod `mymod`. "
            "Verifique entrypoint/log. | Log completo: " +
                log);
  EXPECT_EQ(result.logPath, log);
  // The failure is sent on the client channel only: no build event follows build:queue.
  EXPECT_EQ(kinds(), (std::vector<std::string>{"client:queue", "build:queue", "client:preparing", "client:running",
                                               "client:failed"}));
  EXPECT_EQ(events_of(app_).back().field("logPath"), log);
  EXPECT_EQ(workspaces().size(), 1u);
}

TEST_F(TestClientTest, RefusalsAndFailures) {
  // `details` holds only the start of the expected text, because the rest may contain a log path
  // that changes with the job id.
  struct Case {
    const char* name;
    records::BuildJarPayload payload;
    std::string details;
    std::vector<std::string> kinds;
    bool folders;  // whether build-work was made
  };
  // The two spaces come back unchanged in the message, yet count as no id at all, so even the
  // output of a run that loaded the mod is no evidence.
  records::BuildJarPayload blank = mod("client-loaded");
  blank.mod.modid = "  ";
  // A refused project stops after the two queue events; one that really ran also reports preparing
  // and running before it fails.
  const std::vector<std::string> refused{"client:queue", "build:queue", "client:failed"};
  const std::vector<std::string> ran{"client:queue", "build:queue", "client:preparing", "client:running",
                                     "client:failed"};
  const Case cases[] = {
      {"NeoForge", mod("client-loaded", "NeoForge"), "Run Test Client suporta apenas projetos Fabric nesta versão.",
       refused, false},
      {"exit code 1", mod("client-fail"),
       "Falha ao executar runClient (exit code 1). | Causa principal: Caused by: java.lang.IllegalStateException: "
       "no display | Log completo: ",
       ran, true},
      {"a blank modid never shows evidence", blank,
       "Run Test Client concluiu, mas não houve evidência clara de carregamento do mod `  `.", ran, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own data folder and its own app, so neither folders nor events of an
    // earlier case are seen. Locals are destroyed in reverse order, so the environment override
    // goes before the directory it points to.
    testing::TempFolder data;
    testing::ScopedEnv folder("LOCALAPPDATA", data.path().string());
    testing::FakeApp app;
    const records::DesktopTestClientResult result = run_test_client(
        app, state_, c.payload, [&](const records::BuildJarPayload& p, core::AppHandle& a, const std::string& job) {
          return run_test_client_pipeline(p, a, job, environment());
        });
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.details->starts_with(c.details)) << *result.details;
    std::vector<std::string> sent;
    for (const Event& e : events_of(app)) {
      sent.push_back(e.name == "velkor://test-client-progress" ? "client:" + e.field("stage")
                                                               : "build:" + e.field("phase"));
    }
    EXPECT_EQ(sent, c.kinds);
    // Shows whether the refusal came early enough: an unsupported loader must be turned down
    // before any work folder is made.
    EXPECT_EQ(fs::exists(data.path() / "VelkorAI" / "build-cache" / "build-work"), c.folders);
  }
}

TEST_F(TestClientTest, NoJavaAndTheDeadline) {
  BuildEnvironment no_java = environment();
  // A default status stands for a machine without usable Java. The run has to end before it
  // creates a work folder.
  no_java.java_status = [] { return records::DesktopJavaStatus{}; };
  const records::DesktopTestClientResult missing = run(mod("client-loaded"), no_java);
  EXPECT_EQ(missing.details,
            "Java ausente ou inválido para runClient. Abra Runtime Java e instale/selecione Java 21 x64.");
  EXPECT_FALSE(fs::exists(cache() / "build-work"));

  BuildEnvironment short_deadline = environment();
  short_deadline.test_client_deadline = kShortDeadline;
  // Uses the same `state_` as the run without Java, so that refusal must not have left the state
  // occupied.
  const records::DesktopTestClientResult hung = run(mod("hang"), short_deadline);
  EXPECT_EQ(hung.details, "Tempo limite atingido ao executar runClient (test client).");
  // A run cut off by the deadline gives no log path, and the next check shows that no log folder
  // is made either.
  EXPECT_EQ(hung.logPath, std::nullopt);
  EXPECT_FALSE(fs::exists(cache() / "logs"));
  const std::vector<pid_t> pids = read_pids(gradle_log_.string() + ".pids");
  // Fatal, since with an empty list the loop below would check nothing. Both recorded processes
  // have to end, so stopping only the first one is not enough.
  ASSERT_EQ(pids.size(), 2u);
  for (pid_t pid : pids) EXPECT_TRUE(process_ends(pid)) << pid;
}

TEST(ModLoadEvidence, OneLineWithinTheGaps) {
  const std::string gap140(140, 'x');
  std::string gap_multibyte;
  // In UTF-8 this character takes two bytes, so the gap is 140 characters but 280 bytes long. A
  // limit that counted bytes would reject it.
  for (int i = 0; i < 140; ++i) gap_multibyte += "é";  // characters count, not bytes
  struct Case {
    const char* name;
    std::string out;
    std::string err;
    std::string modid;
    bool found;
  };
  // The gap rows sit on the limit: 140 characters between the word and the id are accepted, and
  // the extra x makes 141, which is not. The id is trimmed and compared without regard to case,
  // its special characters stand for themselves, and a match may not cross a line end or the
  // border between the two streams.
  const Case cases[] = {
      {"id then initialized", "[Render thread/INFO] (mymod) MyMod initialized", "", "mymod", true},
      {"in standard error, any case", "", "LOADED MyMod", " MyMod ", true},
      {"the id only on the next line", "Loading 47 mods:\n - mymod 1.0.0", "", "mymod", false},
      {"the id on the same line after mods", "Loading 2 mods: fabricloader, mymod", "", "mymod", true},
      {"140 characters between", "loading" + gap140 + "mymod", "", "mymod", true},
      {"141 characters between", "loading" + gap140 + "xmymod", "", "mymod", false},
      {"140 two-byte characters between", "loading" + gap_multibyte + "mymod", "", "mymod", true},
      {"special characters are literal", "loaded my.mod+x", "", "my.mod+x", true},
      {"a dot is not any character", "loaded myxmod+x", "", "my.mod+x", false},
      {"the word mod inside another word", "modmenu says mymod", "", "mymod", true},
      {"the last line of stdout and the first of stderr do not join", "loading", "mymod", "mymod", false},
      {"a blank id", "loaded mymod", "", "   ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(find_mod_load_evidence(c.out, c.err, c.modid), c.found) << c.name;
}

}  // namespace
}  // namespace velkor::build::test
