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
      // The program's own texts.
      {"Java ausente ou inválido para build. Abra a aba Java e instale/selecione Java 21 x64.",
       "JAR_BUILD_JAVA_MISSING"},
      {"Tempo limite atingido no build do Gradle.", "JAR_BUILD_TIMEOUT"},
      {"Arquivo obrigatório ausente: gradle.properties.", "JAR_BUILD_LOCAL_FAILED"},
      {"Payload inválido: mod.files é obrigatório.", "JAR_BUILD_LOCAL_FAILED"},
      {"Path traversal detectado: ../x", "JAR_BUILD_PREVALIDATION_FAILED"},
      {"Mismatch de mapeamento Fabric detectado antes do Gradle. Perfil ativo: yarn. Arquivo: A.java. Import "
       "incompatível: net.minecraft.item.. Sugestão Riziz Arudez: substituir por net.minecraft.world.item..",
       "JAR_BUILD_MAPPING_MISMATCH"},
      {"Tempo limite atingido ao executar runClient (test client).", "JAR_BUILD_LOCAL_FAILED"},
      // The order decides: a Gradle failure quoting a placeholder stays a Gradle failure.
      {"Falha ao compilar com Gradle (exit code 1). placeholder {{x}}", "JAR_BUILD_GRADLE_FAILED"},
      // Only ASCII letters fold: an upper-case accented letter does not match.
      {"JAVA AUSENTE OU INVÁLIDO", "JAR_BUILD_LOCAL_FAILED"},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_build_error(c.text), c.code) << c.text;
  EXPECT_EQ(build_error_message("JAR_BUILD_LOCAL_FAILED", "texto"), "texto");
  EXPECT_EQ(build_error_message("OTHER", "texto"), "texto");
  EXPECT_EQ(build_error_message("jar_build_timeout", "texto"), "texto");
  EXPECT_EQ(build_error_message("JAR_BUILD_TIMEOUT", "texto"), "Tempo limite atingido no build do Gradle.");

  const std::string text = "Falhou | causa principal:  sem memória  | Causa principal: | Log completo: C:/x.log ";
  EXPECT_EQ(find_summary_field(text, "Causa principal:"), "sem memória");
  EXPECT_EQ(find_summary_field(text, "Log completo:"), "C:/x.log");
  EXPECT_EQ(find_summary_field("Causa principal:   | nada", "Causa principal:"), std::nullopt);
  EXPECT_EQ(find_summary_field("sem marcadores", "Log completo:"), std::nullopt);
}

}  // namespace
}  // namespace velkor::gradle_diagnostics
