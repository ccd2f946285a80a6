// The one-line summary of Gradle's output: golden strings for each kind of part and for the fallback.

#include "gradle_diagnostics/summary.h"
#include "gradle_diagnostics/build_errors.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "records/json.h"

namespace velkor::gradle_diagnostics {
namespace {

std::string lines(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* part : parts) out.append(part).append("\n");
  return out;
}

TEST(CollapseWhitespace, UnicodeWhiteSpaceRunsBecomeOneSpace) {
  EXPECT_EQ(collapse_whitespace("  a \t b\r\n\u00a0c\u3000 "), "a b c");
  EXPECT_EQ(collapse_whitespace(" \n\t "), "");
  EXPECT_EQ(collapse_whitespace("ação"), "ação");
}

TEST(GradleSummary, TheFourPartsInTheirOrder) {
  const std::string out = lines({
      "> Task :compileJava FAILED",
      "src/main/java/a/B.java:12: error: cannot find symbol",
      "src/main/java/a/B.java:12: error: cannot find symbol",
      "",
      "FAILURE: Build failed with an exception.",
      "",
      "* What went wrong:",
      "Execution failed for task ':compileJava'.",
      ">   Compilation failed; see the compiler error output for details.",
      "* Try:",
      "> Run with --info.",
  });
  const std::string err =
      lines({"Caused by: org.gradle.api.internal.tasks.compile.CompilationFailedException:   boom"});
  const GradleSummary summary = summarize_gradle(out, err);
  EXPECT_EQ(summary.text,
            "FAILURE: Build failed with an exception. | What went wrong: Execution failed for task ':compileJava'. > "
            "Compilation failed; see the compiler error output for details. | Causa principal: "
            "src/main/java/a/B.java:12: error: cannot find symbol");
  EXPECT_EQ(summary.main_cause, "src/main/java/a/B.java:12: error: cannot find symbol");

  // Without a compile error the first "Caused by:" is the main cause, and warnings stay in their own part.
  const GradleSummary other =
      summarize_gradle(lines({"src/a/B.java:3: warning: [removal] x",
                              "* What went wrong:", "Execution failed for task ':jar'.", "* Try:"}),
                       lines({"Caused by: java.io.IOException:   disk full"}));
  EXPECT_EQ(other.text,
            "What went wrong: Execution failed for task ':jar'. | Causa principal: Caused by: java.io.IOException: "
            "disk full | Erros de compilação: src/a/B.java:3: warning: [removal] x");
  EXPECT_EQ(other.main_cause, "Caused by: java.io.IOException: disk full");
}

TEST(GradleSummary, WhatWentWrongBlockRules) {
  struct Case {
    const char* name;
    std::string out;
    const char* expected;
  };
  std::string twelve = "* What went wrong:\n";
  for (int i = 1; i <= 12; ++i) twelve += "linha " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"eight of twelve", twelve, "What went wrong: linha 1 linha 2 linha 3 linha 4 linha 5 linha 6 linha 7 linha 8"},
      {"blank right after the header is passed over",
       lines({"* What went wrong:", "", "   ", "primeira", "", "fora do bloco"}), "What went wrong: primeira"},
      {"a repeated header is skipped, only the first block counts",
       lines({"* What went wrong:", "* What went wrong:", "um", "BUILD FAILED in 2s", "* What went wrong:", "dois"}),
       "What went wrong: um"},
      {"the block ends at its closing lines", lines({"* What went wrong:", "a", "* Exception is:", "b"}),
       "What went wrong: a"},
      {"Deprecated Gradle features end it too",
       lines({"* What went wrong:", "a", "Deprecated Gradle features were used in this build"}), "What went wrong: a"},
  };
  for (const Case& c : cases) EXPECT_EQ(summarize_gradle_output(c.out, ""), c.expected) << c.name;
}

TEST(GradleSummary, CompileErrorLines) {
  std::string six;
  for (int i = 1; i <= 6; ++i) six += "src/A" + std::to_string(i) + ".java:" + std::to_string(i) + ": error: x\n";
  EXPECT_EQ(summarize_gradle_output(six, ""),
            "Causa principal: src/A1.java:1: error: x; src/A2.java:2: error: x; src/A3.java:3: error: x; "
            "src/A4.java:4: error: x");
  struct Case {
    const char* line;
    bool compile_error;
  };
  const Case cases[] = {
      {"C:\\src\\Main.java:12: error: cannot find symbol", true},
      {"src/a/B.KT:3:4: Warning: x", true},
      {"e: C:\\w\\src\\A.kt: (12, 5): Unresolved reference: foo", true},
      {"e: file:///w/build.gradle.kts:31:5: Unresolved reference: modImplementation", true},
      {"e: file:///C:/w/src/main/kotlin/Mod.kt:3:5 Unresolved reference: bar", true},
      {"e: file:///w/Mod.kt:3:5", false},
      {"Main.java:12: Fehler: Symbol nicht gefunden", true},
      {"Main.java:12: 错误: 找不到符号", true},
      {"Main.java:12: Warnung: veraltet", false},
      {"build.gradle:7: error: unexpected token", true},
      {"Main.java:12:error:x", false},
      {"warning: [options] bootstrap class path not set", false},
      {"e: something without a file", false},
  };
  for (const Case& c : cases) {
    const std::string summary = summarize_gradle_output(c.line, "");
    const bool listed = summary.starts_with("Erros de compilação: ") || summary.starts_with("Causa principal: ");
    EXPECT_EQ(listed, c.compile_error) << c.line << " -> " << summary;
  }
}

// Real-shaped outputs of the failures people meet, each with the cause and hint it must show.
TEST(GradleSummary, TheCauseOfRealFailures) {
  const json::Value expected = json::parse(platform::read_file(GRADLE_FAILURES_DIR "/expected.json"));
  const json::Array& cases = expected.find("cases")->as_array();
  ASSERT_FALSE(cases.empty());
  for (const json::Value& entry : cases) {
    const std::string& file = entry.find("file")->as_string();
    const GradleSummary summary = summarize_gradle(platform::read_file(GRADLE_FAILURES_DIR "/" + file), "");
    const std::string& cause = entry.find("mainCause")->as_string();
    EXPECT_EQ(summary.main_cause, cause) << file;
    EXPECT_NE(summary.text.find("Causa principal: " + cause), std::string::npos) << file << ": " << summary.text;
    const json::Value* hint = entry.find("hint");
    if (hint && !hint->is_null()) {
      EXPECT_NE(summary.text.find(" | " + hint->as_string()), std::string::npos) << file << ": " << summary.text;
    } else {
      EXPECT_EQ(summary.text.find("Dica:"), std::string::npos) << file << ": " << summary.text;
    }
    if (const json::Value* shown = entry.find("alsoShown")) {
      for (const json::Value& text : shown->as_array()) {
        EXPECT_NE(summary.text.find(text.as_string()), std::string::npos) << file << ": " << text.as_string();
      }
    }
    if (const json::Value* hidden = entry.find("notShown")) {
      for (const json::Value& text : hidden->as_array()) {
        EXPECT_EQ(summary.text.find(text.as_string()), std::string::npos) << file << ": " << text.as_string();
      }
    }
    // The cause is read back from the summary, whatever part it opens with.
    EXPECT_EQ(find_summary_field(summary.text, "Causa principal:"), cause.substr(0, cause.find(" | "))) << file;
  }
}

TEST(GradleSummary, FallbackIsTheLastFourteenLines) {
  EXPECT_EQ(summarize_gradle_output("", ""), "Sem logs disponíveis.");
  EXPECT_EQ(summarize_gradle_output(" \n\t", "\r\n "), "Sem logs disponíveis.");
  EXPECT_EQ(summarize_gradle_output("um\n  dois   tres\nquatro\n", ""), "um | dois tres | quatro");

  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += "l" + std::to_string(i) + "\r\n";
  // Standard error empty: the joined text ends with a line feed, which opens no fifteenth line.
  EXPECT_EQ(summarize_gradle_output(twenty, ""),
            "l7 | l8 | l9 | l10 | l11 | l12 | l13 | l14 | l15 | l16 | l17 | l18 | l19 | l20");
  // Blank lines count among the fourteen; an empty standard output leaves a first blank line.
  EXPECT_EQ(summarize_gradle_output("", "a\n\nb"), "| a | | b");
}

}  // namespace
}  // namespace velkor::gradle_diagnostics
