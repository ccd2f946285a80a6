// A mod folder this program did not create, made a project as it is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "base/failure.h"
#include "project_fixture.h"
#include "projects/commands.h"
#include "projects/mod_identity.h"
#include "support/failure_text.h"

namespace velkor::projects {
namespace {

using testing::put_file;
using testing::read_bytes;
namespace fs = std::filesystem;

// Every file below `root` with its bytes, the metadata folder left out.
std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (rel == ".velkor") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) tree.emplace(rel, read_bytes(it->path()));
  }
  return tree;
}

class Adopt : public testing::ProjectFixture {};

TEST_F(Adopt, AModFolderBecomesAProjectWithEveryFileKeptByteForByte) {
  const fs::path mod = root_ / "ruby-tools";
  put_file(mod / "gradle.properties", "# the mod\nminecraft_version=1.21.1\nmod_id=rubytools\nmod_name=Ruby Tools\n");
  put_file(mod / "build.gradle", "plugins { id 'net.neoforged.moddev' version '2.0.1' }\n");
  put_file(mod / "src/main/templates/META-INF/neoforge.mods.toml",
           "modLoader=\"javafml\"\n[[mods]]\nmodId=\"${mod_id}\"\ndisplayName=\"${mod_name}\"\n");
  put_file(mod / "src/main/java/com/example/RubyTools.java", "package com.example;\r\nclass RubyTools {}\r\n");
  put_file(mod / "src/main/resources/assets/rubytools/icon.png", std::string("\x89PNG\r\n\x1a\n\0\xff", 10));
  put_file(mod / "gradlew", "#!/bin/sh\nexec java \"$@\"\n");
#ifndef _WIN32
  ::chmod((mod / "gradlew").c_str(), 0755);
#endif
  put_file(mod / "build/libs/rubytools.jar", "jar");
  put_file(mod / ".git/config", "[core]\n");
  const auto before = tree_of(mod);

  const OpenedProject adopted = adopt_folder({mod.string(), "1.20.1", "Fabric", std::nullopt, std::nullopt});

  EXPECT_EQ(tree_of(mod), before);
#ifndef _WIN32
  EXPECT_TRUE(fs::status(mod / "gradlew").permissions() == fs::perms(0755));
#endif
  const auto& m = adopted.manifest;
  EXPECT_EQ(m.loader, "NeoForge");
  EXPECT_EQ(m.version, "1.21.1");
  EXPECT_EQ(m.mod.modid, "rubytools");
  EXPECT_EQ(m.mod.name, "Ruby Tools");
  EXPECT_EQ(m.projectPath, mod.string());
  std::vector<std::string> paths;
  for (const auto& file : m.mod.files) paths.push_back(file.path);
  EXPECT_EQ(paths,
            (std::vector<std::string>{
                "build.gradle", "gradle.properties", "gradlew", "src/main/java/com/example/RubyTools.java",
                "src/main/resources/assets/rubytools/icon.png", "src/main/templates/META-INF/neoforge.mods.toml"}));
  EXPECT_EQ(adopted.folder.bases.size(), paths.size());
  EXPECT_FALSE(adopted.notice.has_value());

  // It opens as any project, and a second adoption is refused.
  const OpenedProject opened = open_project({mod.string()});
  EXPECT_EQ(opened.manifest.mod.files, m.mod.files);
  EXPECT_EQ(velkor::testing::failure_text([&] {
              adopt_folder({mod.string(), "1.21.1", "NeoForge", {}, {}});
            }),
            "Esta pasta já é um projeto: abra-a com \"Abrir pasta de projeto\".");
}

TEST_F(Adopt, WhatTheFilesDoNotSayComesFromThePageAndTheFolderName) {
  const fs::path mod = root_ / "Meu Mod 2!";
  put_file(mod / "README.md", "# oi\n");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((mod / "pipe.txt").c_str(), 0600), 0);
#endif
  const OpenedProject adopted = adopt_folder({mod.string(), "1.21.11", "Fabric", std::string("Projeto"), {}});
  EXPECT_EQ(adopted.manifest.loader, "Fabric");
  EXPECT_EQ(adopted.manifest.version, "1.21.11");
  EXPECT_EQ(adopted.manifest.mod.modid, "meu_mod_2");
  EXPECT_EQ(adopted.manifest.mod.name, "Meu Mod 2!");
  EXPECT_EQ(adopted.manifest.name, "Projeto");
  // What is no regular file of the mod (a pipe here) is neither read nor touched.
  EXPECT_EQ(adopted.manifest.managedFiles, (std::vector<std::string>{"README.md"}));
#ifndef _WIN32
  EXPECT_TRUE(fs::is_fifo(mod / "pipe.txt"));
#endif
  const std::string missing = velkor::testing::failure_text([&] {
    adopt_folder({(root_ / "none").string(), "1.21.11", "Fabric", {}, {}});
  });
  EXPECT_EQ(missing, "A pasta não existe: " + (root_ / "none").string());
}

TEST(ModIdentity, ReadsWhatTheLoaderAndTheBuildRead) {
  struct Case {
    const char* name;
    std::vector<records::ModFilePayload> files;
    ModIdentity expected;
  };
  const std::vector<Case> cases = {
      {"fabric metadata, the game version from its dependency",
       {{"src/main/resources/fabric.mod.json",
         R"({"schemaVersion":1,"id":"gems","name":"Gems","version":"${version}","depends":{"minecraft":"~1.21.4"}})"}},
       {"Fabric", "1.21.4", "gems", "Gems"}},
      {"a range of game versions says none",
       {{"src/main/resources/fabric.mod.json", R"({"id":"gems","depends":{"minecraft":">=1.20 <1.21"}})"}},
       {"Fabric", std::nullopt, "gems", std::nullopt}},
      {"gradle.properties over the metadata's dependency",
       {{"gradle.properties", "minecraft_version = 1.20.1\n"},
        {"src/main/resources/fabric.mod.json", R"({"id":"gems","depends":{"minecraft":"1.21"}})"}},
       {"Fabric", "1.20.1", "gems", std::nullopt}},
      {"forge's mods.toml, the first mod",
       {{"src/main/resources/META-INF/mods.toml",
         "modLoader=\"javafml\"\n[[mods]]\nmodId=\"old\" # id\ndisplayName=\"Old\"\n[[mods]]\nmodId=\"other\"\n"}},
       {"Forge", std::nullopt, "old", "Old"}},
      {"only the build says the loader",
       {{"gradle.properties", "neo_version=21.1.77\nminecraft_version=1.21.1\n"}},
       {"NeoForge", "1.21.1", std::nullopt, std::nullopt}},
      {"a value the build fills in from elsewhere stays unknown",
       {{"src/main/resources/fabric.mod.json", R"({"id":"${modid}"})"}},
       {"Fabric", std::nullopt, std::nullopt, std::nullopt}},
      {"metadata that does not read", {{"src/main/resources/fabric.mod.json", "{"}}, {"Fabric", {}, {}, {}}},
      {"nothing", {{"README.md", "# x"}}, {}},
  };
  for (const Case& c : cases) {
    const ModIdentity got = mod_identity(c.files);
    EXPECT_EQ(got.loader, c.expected.loader) << c.name;
    EXPECT_EQ(got.version, c.expected.version) << c.name;
    EXPECT_EQ(got.modid, c.expected.modid) << c.name;
    EXPECT_EQ(got.name, c.expected.name) << c.name;
  }
  EXPECT_EQ(modid_of_folder_name("Ruby Tools"), "ruby_tools");
  EXPECT_EQ(modid_of_folder_name("2-Ação!"), "a_o");
  EXPECT_EQ(modid_of_folder_name("___"), "meu_mod");
}

}  // namespace
}  // namespace velkor::projects
