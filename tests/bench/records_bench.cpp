// A generated manifest of about 5 MB with 2,000 files, read into the record and written back, beside
// nlohmann-json's parse and dump of the same text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "records/codec.h"
#include "records/project_records.h"

namespace {

using velkor::records::DesktopLocalProjectManifest;

const std::string& manifest_text() {
  static const std::string text = [] {
    DesktopLocalProjectManifest m;
    m.id = "project-3f1c2a7e-8d4b-4c1e-9a2f-0b6d5e4c3a21";
    m.name = "Espadas Mágicas";
    m.modid = "espadas_magicas";
    m.description = "Um mod com espadas \"encantadas\" e blocos novos";
    m.version = "1.21.1";
    m.loader = "NeoForge";
    m.prompt = "Crie espadas mágicas";
    m.projectPath = "C:\\Users\\jogador\\Documents\\Velkor\\espadas";
    m.createdAt = 1718000000000;
    m.lastOpenedAt = 1718000500000;
    m.lastSavedAt = 1718000900000;
    m.projectNameMode = "linked";
    m.mod.name = m.name;
    m.mod.modid = m.modid;
    m.mod.description = m.description;
    std::string body;
    for (int line = 0; line < 21; ++line) {
      body += "    public static final Item ESPADA_" + std::to_string(line) +
              " = registrar(\"espada_\\u00e9\", new SwordItem(Tiers.DIAMOND, 3, -2.4f));\n";
    }
    for (int i = 0; i < 2000; ++i) {
      const std::string path = "src/main/java/com/velkor/espadas/item/Espada" + std::to_string(i) + ".java";
      m.managedFiles.push_back(path);
      m.mod.files.push_back({path, "package com.velkor.espadas;\n\n// Espada nº " + std::to_string(i) + "\n" + body});
    }
    return velkor::records::to_pretty_json(m);
  }();
  return text;
}

void BM_RecordRead(benchmark::State& state) {
  const std::string& text = manifest_text();
  for (auto _ : state) {
    auto m = velkor::records::from_json_text<DesktopLocalProjectManifest>(text);
    benchmark::DoNotOptimize(m);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetLabel(std::to_string(text.size() / 1000) + " kB");
}

void BM_RecordWritePretty(benchmark::State& state) {
  const auto m = velkor::records::from_json_text<DesktopLocalProjectManifest>(manifest_text());
  for (auto _ : state) {
    auto s = velkor::records::to_pretty_json(m);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * manifest_text().size()));
}

void BM_DocumentParse(benchmark::State& state) {
  const std::string& text = manifest_text();
  for (auto _ : state) {
    auto v = velkor::json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = manifest_text();
  for (auto _ : state) {
    auto j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannDump(benchmark::State& state) {
  const auto j = nlohmann::ordered_json::parse(manifest_text());
  for (auto _ : state) {
    auto s = j.dump(2);
    benchmark::DoNotOptimize(s);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * manifest_text().size()));
}

}  // namespace

BENCHMARK(BM_RecordRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordWritePretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
