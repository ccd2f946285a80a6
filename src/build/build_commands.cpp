#include "build/build_commands.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <random>

#include "core/events.h"
#include "records/failure.h"

namespace velkor::build {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles) {
    if (haystack.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Trims Unicode White_Space from both ends (UTF-8). The multi-byte spaces are matched as byte sequences.
std::string_view trim(std::string_view text) {
  static constexpr std::array<std::string_view, 18> kWide = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F"};
  auto strip_front = [&](std::string_view& t) {
    if (!t.empty() && is_ascii_space(t.front())) {
      t.remove_prefix(1);
      return true;
    }
    for (std::string_view w : kWide) {
      if (t.starts_with(w)) {
        t.remove_prefix(w.size());
        return true;
      }
    }
    if (t.starts_with("\xE3\x80\x80")) {
      t.remove_prefix(3);
      return true;
    }
    return false;
  };
  auto strip_back = [&](std::string_view& t) {
    if (!t.empty() && is_ascii_space(t.back())) {
      t.remove_suffix(1);
      return true;
    }
    for (std::string_view w : kWide) {
      if (t.ends_with(w)) {
        t.remove_suffix(w.size());
        return true;
      }
    }
    if (t.ends_with("\xE3\x80\x80")) {
      t.remove_suffix(3);
      return true;
    }
    return false;
  };
  while (strip_front(text)) {
  }
  while (strip_back(text)) {
  }
  return text;
}

void run_cleanup(const SlotCleanup& cleanup) {
  if (!cleanup) return;
  try {
    cleanup();
  } catch (...) {
    // The clean-up reports nothing to the run that triggered it.
  }
}

}  // namespace

std::string classify_build_error(std::string_view failure_text) {
  const std::string text = ascii_lowercase(failure_text);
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
  const std::string lowered_marker = ascii_lowercase(marker);
  std::size_t start = 0;
  while (start <= failure_text.size()) {
    std::size_t bar = failure_text.find('|', start);
    std::string_view part =
        trim(failure_text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (part.size() >= marker.size() && ascii_lowercase(part.substr(0, marker.size())) == lowered_marker) {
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

std::string new_job_id() {
  static std::mutex mutex;
  static std::mt19937_64 generator{std::random_device{}()};
  std::array<unsigned char, 16> bytes{};
  {
    std::lock_guard guard(mutex);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      std::uint64_t word = generator();
      for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
    }
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1],
                bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

records::DesktopBuildJarResult run_local_build(const records::BuildJarPayload&, shell::AppHandle&,
                                               const std::string&) {
  throw Failure("O build local ainda não está disponível nesta versão.");
}

records::DesktopTestClientResult run_test_client_pipeline(const records::BuildJarPayload&, shell::AppHandle&,
                                                          const std::string&) {
  throw Failure("O Run Test Client local ainda não está disponível nesta versão.");
}

records::DesktopBuildJarResult build_jar(shell::AppHandle& app, AppState& state,
                                         const records::BuildJarPayload& payload,
                                         const LocalBuildPipeline& pipeline, const SlotCleanup& cleanup) {
  const std::string job_id = new_job_id();
  const std::uint64_t position = state.build_queue_waiting.fetch_add(1) + 1;
  records::DesktopBuildProgressEvent queued{};
  queued.phase = "queue";
  queued.message = "Fila: aguardando slot de compilação local...";
  queued.progressPercent = 6;
  queued.etaSeconds = 620;
  queued.jobId = job_id;
  queued.queuePending = static_cast<decltype(queued.queuePending)::value_type>(position);
  events::emit_build_progress(app, queued);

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

records::DesktopTestClientResult run_test_client(shell::AppHandle& app, AppState& state,
                                                 const records::BuildJarPayload& payload,
                                                 const TestClientPipeline& pipeline, const SlotCleanup& cleanup) {
  const std::string job_id = new_job_id();
  const std::uint64_t position = state.build_queue_waiting.fetch_add(1) + 1;
  records::DesktopTestClientProgressEvent stage{};
  stage.stage = "queue";
  stage.message = "Fila: aguardando slot para runClient local...";
  stage.jobId = job_id;
  events::emit_test_client_progress(app, stage);
  records::DesktopBuildProgressEvent queued{};
  queued.phase = "queue";
  queued.message = "Fila: runClient aguardando slot local...";
  queued.progressPercent = 6;
  queued.etaSeconds = 900;
  queued.jobId = job_id;
  queued.queuePending = static_cast<decltype(queued.queuePending)::value_type>(position);
  events::emit_build_progress(app, queued);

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
