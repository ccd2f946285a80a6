#include "gradle_diagnostics/build_errors.h"

#include <initializer_list>

#include "base/ascii.h"
#include "base/utf8.h"

namespace velkor::gradle_diagnostics {
namespace {

using base::ascii_lower;
using base::trim_white_space;

bool contains_any(std::string_view haystack, std::initializer_list<std::string_view> needles) {
  for (std::string_view needle : needles) {
    if (haystack.find(needle) != std::string_view::npos) return true;
  }
  return false;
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
  if (contains_any(text, {"receita json inválida", "placeholder", "path traversal", "pasta recipe/", "pasta recipes/"}))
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
    std::string_view part = trim_white_space(
        failure_text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (part.size() >= marker.size() && ascii_lower(part.substr(0, marker.size())) == lowered_marker) {
      std::string_view rest = trim_white_space(part.substr(marker.size()));
      if (!rest.empty()) return std::string(rest);
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return std::nullopt;
}

}  // namespace velkor::gradle_diagnostics
