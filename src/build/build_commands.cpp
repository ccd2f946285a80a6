#include "build/build_commands.h"

#include "core/events.h"
#include "platform/utf8.h"
#include "projects/text.h"
#include "records/failure.h"

namespace velkor::build {
namespace {

using projects::ascii_lower;

bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles) {
    if (haystack.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

std::string_view trim(std::string_view text) { return platform::trim_white_space(text); }

void run_cleanup(const SlotCleanup& cleanup) {
  if (!cleanup) return;
  try {
    cleanup();
  } catch (...) {
    // The clean-up reports nothing to the run that triggered it.
  }
}

/// The "queue" progress event of a run that is about to wait for the build slot.
records::DesktopBuildProgressEvent queue_event(const char* message, std::int32_t eta_seconds,
                                               const std::string& job_id, std::uint64_t position) {
  records::DesktopBuildProgressEvent event{};
  event.phase = "queue";
  event.message = message;
  event.progressPercent = 6;
  event.etaSeconds = eta_seconds;
  event.jobId = job_id;
  event.queuePending = static_cast<decltype(event.queuePending)::value_type>(position);
  return event;
}

}  // namespace

std::string classify_build_error(std::string_view failure_text) {
  const std::string text = ascii_lower(failure_text);
  if (contains_any(text, {"não foi possível iniciar o gradle", "no such file or directory: 'gradle'"}))
    return "JAR_BUILD_GRADLE_NOT_FOUND";
  if (contains_any(text, {"falha ao compilar com gradle", "exit code"})) return "JAR_BUILD_GRADLE_FAILED";
  if (contains_any(text, {"tempo limite atingido no build do gradle"})) return "JAR_BUILD_TIMEOUT";
  if (contains_any(text, {"java ausente ou inválido", "executável java.exe não encontrado", "java 21 x64"}))
    return "JAR_BUILD_JAVA_MISSING";
  if (contains_any(text,
                   {"receita json inválida", "placeholder", "path traversal", "pasta recipe/", "pasta recipes/"}))
    return "JAR_BUILD_PREVALIDATION_FAILED";
  if (contains_any(text, {"mismatch de mapeamento fabric", "import incompatível", "sugestão build doctor"}))
    return "JAR_BUILD_MAPPING_MISMATCH";
  return "JAR_BUILD_LOCAL_FAILED";
}

std::string build_error_message(std::string_view code, std::string_view failure_text) {
  if (code == "JAR_BUILD_GRADLE_NOT_FOUND") return "Não foi possível iniciar o Gradle nesta máquina.";
  if (code == "JAR_BUILD_GRADLE_FAILED") return "Falha ao compilar com Gradle.";
  if (code == "JAR_BUILD_TIMEOUT") return "Tempo limite atingido no build do Gradle.";
  if (code == "JAR_BUILD_JAVA_MISSING") return "Java ausente ou inválido para build local.";
  if (code == "JAR_BUILD_PREVALIDATION_FAILED") return "Pré-validação do projeto falhou antes da compilação.";
  if (code == "JAR_BUILD_MAPPING_MISMATCH") return "Mismatch de mapeamento Fabric detectado antes da compilação.";
  return std::string(failure_text);
}

std::optional<std::string> find_summary_field(std::string_view failure_text, std::string_view marker) {
  const std::string lowered_marker = ascii_lower(marker);
  std::size_t start = 0;
  while (start <= failure_text.size()) {
    std::size_t bar = failure_text.find('|', start);
    std::string_view part =
        trim(failure_text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (part.size() >= marker.size() && ascii_lower(part.substr(0, marker.size())) == lowered_marker) {
      std::string_view rest = trim(part.substr(marker.size()));
      if (!rest.empty()) return std::string(rest);
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return std::nullopt;
}

records::DesktopBuildJarResult failed_build_result(const std::string& failure_text) {
  records::DesktopBuildJarResult result{};
  result.success = false;
  records::DesktopBuildJarError error{};
  error.code = classify_build_error(failure_text);
  error.message = build_error_message(error.code, failure_text);
  error.details = failure_text;
  error.mainCause = find_summary_field(failure_text, "Causa principal:");
  error.logPath = find_summary_field(failure_text, "Log completo:");
  result.error = std::move(error);
  return result;
}

records::DesktopTestClientResult failed_test_client_result(const std::string& job_id,
                                                           const std::string& failure_text) {
  records::DesktopTestClientResult result{};
  result.success = false;
  result.jobId = job_id;
  result.message = "Falha ao executar Run Test Client.";
  result.logPath = find_summary_field(failure_text, "Log completo:");
  result.details = failure_text;
  return result;
}

std::string internal_failure_answer(std::string_view command, const std::string& failure_text) {
  if (command == "run_test_client") {
    return records::to_compact_json(failed_test_client_result(new_job_id(), failure_text));
  }
  return records::to_compact_json(failed_build_result(failure_text));
}

std::string new_job_id() { return projects::random_uuid_v4(); }

records::DesktopBuildJarResult run_local_build(const records::BuildJarPayload&, core::AppHandle&,
                                               const std::string&) {
  throw Failure("O build local ainda não está disponível nesta versão.");
}

records::DesktopTestClientResult run_test_client_pipeline(const records::BuildJarPayload&, core::AppHandle&,
                                                          const std::string&) {
  throw Failure("O Run Test Client local ainda não está disponível nesta versão.");
}

records::DesktopBuildJarResult build_jar(core::AppHandle& app, AppState& state,
                                         const records::BuildJarPayload& payload,
                                         const LocalBuildPipeline& pipeline, const SlotCleanup& cleanup) {
  const std::string job_id = new_job_id();
  const std::uint64_t position = state.build_queue_waiting.fetch_add(1) + 1;
  events::emit_build_progress(app, queue_event("Fila: aguardando slot de compilação local...", 620, job_id, position));

  std::lock_guard slot(state.build_slot);
  state.build_queue_waiting.fetch_sub(1);
  records::DesktopBuildJarResult result{};
  try {
    result = pipeline(payload, app, job_id);
  } catch (const Failure& failure) {
    result = failed_build_result(failure.what());
  } catch (const std::exception& error) {
    result = failed_build_result(std::string("Erro interno no comando build_jar: ") + error.what());
  }
  run_cleanup(cleanup);
  return result;
}

records::DesktopTestClientResult run_test_client(core::AppHandle& app, AppState& state,
                                                 const records::BuildJarPayload& payload,
                                                 const TestClientPipeline& pipeline, const SlotCleanup& cleanup) {
  const std::string job_id = new_job_id();
  const std::uint64_t position = state.build_queue_waiting.fetch_add(1) + 1;
  records::DesktopTestClientProgressEvent stage{};
  stage.stage = "queue";
  stage.message = "Fila: aguardando slot para runClient local...";
  stage.jobId = job_id;
  events::emit_test_client_progress(app, stage);
  events::emit_build_progress(app, queue_event("Fila: runClient aguardando slot local...", 900, job_id, position));

  std::lock_guard slot(state.build_slot);
  state.build_queue_waiting.fetch_sub(1);
  records::DesktopTestClientResult result{};
  std::optional<std::string> failure_text;
  try {
    result = pipeline(payload, app, job_id);
  } catch (const Failure& failure) {
    failure_text = failure.what();
  } catch (const std::exception& error) {
    failure_text = std::string("Erro interno no comando run_test_client: ") + error.what();
  }
  if (failure_text) {
    result = failed_test_client_result(job_id, *failure_text);
    records::DesktopTestClientProgressEvent failed{};
    failed.stage = "failed";
    failed.message = *failure_text;
    failed.jobId = job_id;
    failed.logPath = result.logPath;
    events::emit_test_client_progress(app, failed);
  }
  run_cleanup(cleanup);
  return result;
}

}  // namespace velkor::build
