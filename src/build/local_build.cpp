/*
 * Runs a mod's Gradle project in a fresh workspace and turns the outcome into a result record or a
 * thrown failure. Both pipelines take the same path: check the payload, find the Java runtime,
 * claim a workspace, write the mod's files and the wrapper into it, run Gradle, then judge the
 * exit code. The build goes on to read and save the .jar, while the test client searches the
 * output for signs of the mod. The workspace is discarded explicitly only at the end of a
 * successful run; a throw skips that step and just unwinds the claim. The Gradle home lies outside
 * the workspace and is shared by both pipelines.
 */
#include "build/local_build.h"

#include <re2/re2.h>

#include "base/ascii.h"
#include "base/base64.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "build/pipelines.h"
#include "build/prevalidation.h"
#include "build/workspace.h"
#include "core/events.h"
#include "core/paths.h"
#include "gradle_diagnostics/summary.h"
#include "java_runtime/java_status.h"
#include "platform/discard.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/work_area.h"

namespace velkor::build {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBuildJavaMissing =
    "Java ausente ou inválido para build. Abra a aba Java e instale/selecione Java 21 x64.";
constexpr std::string_view kClientJavaMissing =
    "Java ausente ou inválido para runClient. Abra Runtime Java e instale/selecione Java 21 x64.";

// The percentages and remaining seconds passed in are fixed per step, not measured: 14 and 560
// while preparing, 24 and 480 while compiling, 92 and 25 while packaging, 100 and 0 at the end.
// queuePending is 0 because these events come from a run that has already left the queue.
records::DesktopBuildProgressEvent build_event(std::string phase, std::string message, std::int32_t percent,
                                               std::int32_t eta, const std::string& job_id,
                                               const records::DesktopJavaInstallation& java) {
  records::DesktopBuildProgressEvent event{};
  event.phase = std::move(phase);
  event.message = std::move(message);
  event.progressPercent = percent;
  event.etaSeconds = eta;
  event.jobId = job_id;
  event.queuePending = 0;
  event.javaInUse = java;
  return event;
}

// The log path stays empty for the early stages, since the log is written only after Gradle has
// ended.
void emit_stage(core::AppHandle& app, std::string stage, std::string message, const std::string& job_id,
                std::optional<std::string> log_path = std::nullopt) {
  records::DesktopTestClientProgressEvent event{};
  event.stage = std::move(stage);
  event.message = std::move(message);
  event.jobId = job_id;
  event.logPath = std::move(log_path);
  events::emit_test_client_progress(app, event);
}

// An environment without a status function and a status without a runtime in use give the same
// text. The function is tested first because calling an empty std::function throws
// std::bad_function_call, which would reach the user as an internal error instead of the Java
// advice.
records::DesktopJavaInstallation java_in_use(const BuildEnvironment& environment, std::string_view missing) {
  if (!environment.java_status) throw base::Failure(std::string(missing));
  records::DesktopJavaStatus status = environment.java_status();
  if (!status.inUse) throw base::Failure(std::string(missing));
  return std::move(*status.inUse);
}

// A fresh workspace folder directly inside build-work, claimed by this run until the claim goes: a clean-up
// of this program or of another running copy of it leaves it alone until then.
platform::WorkClaim make_workspace(const fs::path& build_work, std::string_view prefix, std::string_view modid) {
  // The random part of the folder name keeps two runs of the same mod apart.
  return platform::WorkArea(build_work).create(workspace_folder_name(prefix, modid, platform::random_uuid()));
}

// The exit code as a signed 32-bit number: a crash code of 2^31 or more is written negative.
std::string signed_exit_code(int code) { return std::to_string(static_cast<std::int32_t>(code)); }

// "{head} (exit code N). {summary}"; a summary that opens with its main-cause part is set off by " | ", so
// that the part still begins after a separator and reads back as the main cause.
std::string gradle_failure_text(std::string_view head, int exit_code, const std::string& summary) {
  // With exit code 1 and a summary "Causa principal: X", the build's text reads "Falha ao compilar
  // com Gradle (exit code 1). | Causa principal: X"; any other summary follows after a single
  // blank.
  std::string text = std::string(head) + " (exit code " + signed_exit_code(exit_code) + ").";
  text += summary.starts_with("Causa principal:") ? " | " : " ";
  return text + summary;
}

struct GradleRun {
  std::string stdout_text;
  std::string stderr_text;
  // Holds a number even when the process had no exit code: ended by signal 9, it is 137.
  int exit_code = 0;
};

// Runs the wrapper; answers the decoded output, or throws the start failure or the deadline text.
GradleRun run_gradle(const fs::path& workspace, const std::vector<std::string>& tasks,
                     const records::DesktopJavaInstallation& java, const fs::path& gradle_home,
                     std::chrono::milliseconds deadline, std::string_view start_failure,
                     std::string_view timeout_text) {
  // Only a failure to start is translated here, with the caller's wording in front; other
  // exceptions of run_process pass through unchanged.
  platform::ProcessResult result;
  try {
    result = platform::run_process(gradle_request(workspace, tasks, java.javaHome, gradle_home, deadline));
  } catch (const platform::SpawnError& error) {
    throw base::Failure(std::string(start_failure) + error.what());
  }
  // The deadline is judged before the exit code, so a run that overran is reported as such and not
  // as a Gradle failure. The output gathered so far is dropped with it, so a timed-out run leaves
  // no log.
  if (result.timed_out) throw base::Failure(std::string(timeout_text));
  GradleRun run;
  // The tools may print bytes that are not UTF-8. Decoding here gives the summaries, the log and
  // the RE2 search, which reads UTF-8 by default, one clean form of text.
  run.stdout_text = base::utf8_lossy(result.stdout_text);
  run.stderr_text = base::utf8_lossy(result.stderr_text);
  // Ended by a signal: no exit code of its own; reported as the shell reports it (128 + signal).
  run.exit_code = result.exit_code ? *result.exit_code : 128 + result.term_signal.value_or(0);
  return run;
}

// An absent path stays absent, and the failure texts then leave out their "Log completo" part.
std::optional<std::string> log_path_text(const std::optional<fs::path>& path) {
  if (!path) return std::nullopt;
  return base::path_text(*path);
}

}  // namespace

// The deadlines keep their defaults, 20 minutes for a build and 40 for the test client.
BuildEnvironment program_build_environment() {
  BuildEnvironment environment;
  environment.downloads_folder = platform::downloads_folder;
  environment.java_status = [] { return java_runtime::resolve_java_status(); };
  return environment;
}

// An unset function and a function that finds nothing both lead to the data folder. Nothing is
// created here; run_local_build creates the folder.
fs::path default_output_folder(const BuildEnvironment& environment) {
  if (environment.downloads_folder) {
    if (std::optional<fs::path> downloads = environment.downloads_folder()) return *downloads;
  }
  return core::app_data_dir() / "downloads";
}

records::DesktopBuildJarResult run_local_build(const records::BuildJarPayload& payload, core::AppHandle& app,
                                               const std::string& job_id, const BuildEnvironment& environment) {
  // Payload and Java are checked before anything is created on disk, so a refused run leaves no
  // workspace behind.
  if (std::optional<std::string> fault = prepare_build_files(payload)) throw base::Failure(*fault);
  const records::DesktopJavaInstallation java = java_in_use(environment, kBuildJavaMissing);

  const fs::path cache = core::build_cache_dir();
  const fs::path build_work = cache / "build-work";
  const fs::path gradle_home = cache / "gradle-home";
  const fs::path output_folder = default_output_folder(environment);
  platform::create_folders(build_work);
  platform::create_folders(gradle_home);
  platform::create_folders(output_folder);
  // The claim must stay a named local for the whole run: `workspace` is a reference obtained from
  // it, and its end lets clean-ups take the folder.
  const platform::WorkClaim claim = make_workspace(build_work, "local-build", payload.mod.modid);
  const fs::path& workspace = claim.folder();

  events::emit_build_progress(
      app, build_event("compiling", "Preparando arquivos do mod " + payload.mod.name + "...", 14, 560, job_id, java));
  // Both writes must be done before run_gradle, which starts the wrapper inside this folder.
  write_workspace_files(workspace, payload.mod.files);
  write_gradle_wrapper_files(workspace);
  events::emit_build_progress(
      app, build_event("compiling", "Compilando localmente (" + payload.version + ")...", 24, 480, job_id, java));

  const GradleRun run =
      run_gradle(workspace, build_task_arguments(), java, gradle_home, environment.build_deadline,
                 "Não foi possível iniciar o Gradle nesta máquina: ", "Tempo limite atingido no build do Gradle.");
  // Gradle has ended by now, with whatever exit code; this event marks that point and not a
  // success.
  events::emit_build_progress(app, build_event("packaging", "Empacotando artefato .jar...", 92, 25, job_id, java));

  if (run.exit_code != 0) {
    const gradle_diagnostics::GradleSummary summary =
        gradle_diagnostics::summarize_gradle(run.stdout_text, run.stderr_text);
    // Unlike the test client, the build writes its log only when Gradle failed.
    const std::optional<std::string> log =
        log_path_text(write_gradle_log(cache / "logs", job_id, run.stdout_text, run.stderr_text));
    std::string text = gradle_failure_text("Falha ao compilar com Gradle", run.exit_code, summary.text);
    if (log) text += " | Log completo: " + *log;
    throw RunFailure(text, log, summary.main_cause);
  }

  // The file is read once, and the same bytes are saved and returned, so the copy on disk and the
  // one in the answer agree.
  const JarChoice jar = choose_jar(workspace / "build" / "libs");
  // The .jar travels whole in the answer: one larger than an installer would not.
  const std::string bytes = platform::read_regular_file(jar.path, std::uint64_t{512} << 20);
  const fs::path output = resolve_jar_output_path(payload.outputPath, output_folder, jar.file_name);
  save_jar(output, bytes);
  // Sent only after save_jar has returned, so a failed save never follows a "completed" event.
  events::emit_build_progress(app, build_event("completed", "Build local concluído.", 100, 0, job_id, java));
  // The chosen .jar lies inside the workspace, so this has to come after it was read.
  platform::discard(workspace);

  records::DesktopBuildJarResult result{};
  result.success = true;
  result.fileName = jar.file_name;
  // Base64 writes 4 characters for every 3 bytes: a .jar near the 512 MiB limit becomes about 683
  // MiB of text.
  result.jarBase64 = base::base64::encode(bytes);
  result.outputPath = base::path_text(output);
  result.javaInUse = java;
  return result;
}

records::DesktopTestClientResult run_test_client_pipeline(const records::BuildJarPayload& payload, core::AppHandle& app,
                                                          const std::string& job_id,
                                                          const BuildEnvironment& environment) {
  // " FABRIC " passes, while "NeoForge" is refused before its files are even checked.
  if (!base::ascii_iequals(base::trim_white_space(payload.loader), "fabric")) {
    throw base::Failure("Run Test Client suporta apenas projetos Fabric nesta versão.");
  }
  if (std::optional<std::string> fault = prepare_build_files(payload)) throw base::Failure(*fault);
  const records::DesktopJavaInstallation java = java_in_use(environment, kClientJavaMissing);

  const fs::path cache = core::build_cache_dir();
  const fs::path build_work = cache / "build-work";
  const fs::path gradle_home = cache / "gradle-home";
  platform::create_folders(build_work);
  platform::create_folders(gradle_home);
  const platform::WorkClaim claim = make_workspace(build_work, "local-test-client", payload.mod.modid);
  const fs::path& workspace = claim.folder();

  emit_stage(app, "preparing", "Preparando workspace temporário para " + payload.mod.name + "...", job_id);
  write_workspace_files(workspace, payload.mod.files);
  write_gradle_wrapper_files(workspace);
  emit_stage(app, "running", "Iniciando runClient local (" + payload.version + ")...", job_id);

  const GradleRun run =
      run_gradle(workspace, run_client_task_arguments(), java, gradle_home, environment.test_client_deadline,
                 "Não foi possível iniciar runClient nesta máquina: ",
                 "Tempo limite atingido ao executar runClient (test client).");
  // Written before the exit code is judged, so success, Gradle failure and missing evidence can
  // all point to it. The prefix sets its name apart from that of a build's log in the same folder.
  const std::optional<std::string> log =
      log_path_text(write_gradle_log(cache / "logs", "test-client-" + job_id, run.stdout_text, run.stderr_text));

  if (run.exit_code != 0) {
    std::string text =
        gradle_failure_text("Falha ao executar runClient", run.exit_code,
                            gradle_diagnostics::summarize_gradle_output(run.stdout_text, run.stderr_text));
    if (log) text += " | Log completo: " + *log;
    // No main cause is passed, as the test client's failed answer has no place for one.
    throw RunFailure(text, log, std::nullopt);
  }
  // Exit code 0 only says that the client closed normally, which it can also do without having
  // loaded the mod.
  if (!find_mod_load_evidence(run.stdout_text, run.stderr_text, payload.mod.modid)) {
    std::string text = "Run Test Client concluiu, mas não houve evidência clara de carregamento do mod `" +
                       payload.mod.modid + "`. Verifique entrypoint/log.";
    if (log) text += " | Log completo: " + *log;
    throw RunFailure(text, log, std::nullopt);
  }
  // "Completed" goes out only once the mod was seen loading: a run without that evidence reports failure alone.
  emit_stage(app, "completed", "runClient finalizado com sucesso.", job_id, log);
  // The test client was announced on both event channels when it was queued, so its completion
  // goes to both.
  events::emit_build_progress(app, build_event("completed", "Test client concluído.", 100, 0, job_id, java));
  platform::discard(workspace);

  records::DesktopTestClientResult result{};
  result.success = true;
  result.jobId = job_id;
  result.message = "Run Test Client concluído com sucesso.";
  result.logPath = log;
  return result;
}

bool find_mod_load_evidence(std::string_view stdout_text, std::string_view stderr_text, std::string_view modid) {
  const std::string_view trimmed = base::trim_white_space(modid);
  // An empty id would reduce the patterns to the loading words alone, and almost any log would
  // count as evidence.
  if (trimmed.empty()) return false;
  // Quoting makes the id match literally. Id and text are both lower-cased, so ASCII case does not
  // matter.
  const std::string id = RE2::QuoteMeta(base::ascii_lower(trimmed));
  std::string text;
  text.reserve(stdout_text.size() + stderr_text.size() + 1);
  // The newline keeps the end of one stream from joining the start of the other: "." does not
  // match a newline in RE2, so a match stays on one line.
  text.append(stdout_text).append("\n").append(stderr_text);
  text = base::ascii_lower(text);
  // For the id "mymod", the line "Loading MyMod 1.0" meets the first pattern and "mymod was
  // initialized" the second.
  const std::string patterns[] = {
      "(loading|loaded|mod(?:s)?|fabricloader|entrypoint|initializ(?:e|ing)).{0,140}" + id,
      id + ".{0,80}(loaded|initialized|entrypoint)",
  };
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(64 << 20);  // bounded repeats over long logs need more than the default budget
  for (const std::string& pattern : patterns) {
    const RE2 regex(pattern, options);
    // A pattern that RE2 cannot compile is passed over, leaving the other one to decide.
    if (!regex.ok()) continue;
    if (RE2::PartialMatch(text, regex)) return true;
  }
  return false;
}

}  // namespace velkor::build
