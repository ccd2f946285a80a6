#include "gradle_diagnostics/build_errors.h"

#include <gtest/gtest.h>

namespace velkor::gradle_diagnostics {
namespace {

TEST(BuildErrors, ClassificationAndSummaryFields) {
  struct Case {
    const char* text;
    const char* code;
  };
  const Case cases[] = {
      {"Não foi possível iniciar o Gradle: x", "JAR_BUILD_GRADLE_NOT_FOUND"},
      {"No such file or directory: 'gradle'", "JAR_BUILD_GRADLE_NOT_FOUND"},
      {"FALHA AO COMPILAR COM GRADLE", "JAR_BUILD_GRADLE_FAILED"},
      {"process ended with exit code 1", "JAR_BUILD_GRADLE_FAILED"},
      {"Tempo limite atingido no build do Gradle (1200s)", "JAR_BUILD_TIMEOUT"},
      {"Nenhum Java 21 x64 encontrado", "JAR_BUILD_JAVA_MISSING"},
      {"Receita JSON inválida em data/x.json", "JAR_BUILD_PREVALIDATION_FAILED"},
      {"arquivo fora da pasta recipes/", "JAR_BUILD_PREVALIDATION_FAILED"},
      {"Import incompatível com o perfil", "JAR_BUILD_MAPPING_MISMATCH"},
      {"algo deu errado", "JAR_BUILD_LOCAL_FAILED"},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_build_error(c.text), c.code) << c.text;
  EXPECT_EQ(build_error_message("JAR_BUILD_LOCAL_FAILED", "texto"), "texto");
  EXPECT_EQ(build_error_message("OTHER", "texto"), "texto");

  const std::string text = "Falhou | causa principal:  sem memória  | Causa principal: | Log completo: C:/x.log ";
  EXPECT_EQ(find_summary_field(text, "Causa principal:"), "sem memória");
  EXPECT_EQ(find_summary_field(text, "Log completo:"), "C:/x.log");
  EXPECT_EQ(find_summary_field("Causa principal:   | nada", "Causa principal:"), std::nullopt);
  EXPECT_EQ(find_summary_field("sem marcadores", "Log completo:"), std::nullopt);
}

}  // namespace
}  // namespace velkor::gradle_diagnostics
