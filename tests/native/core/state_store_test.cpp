#include "core/state_store.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/path_text.h"
#include "core/paths.h"
#include "core/state_key.h"
#include "core_fixture.h"
#include "support/skip.h"

namespace velkor::core {
namespace {

using testing::CoreTest;
using testing::failure_text;

TEST(DataFolder, FollowsLocalAppDataThenTheUsersDataFolder) {
  VELKOR_SKIP_ON_WINDOWS("the folder after LOCALAPPDATA is the XDG data folder (Windows asks the known folder)");
  testing::ScopedEnv local("LOCALAPPDATA", "/srv/local");
  testing::ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
  testing::ScopedEnv home("HOME", "/home/tester");
  EXPECT_EQ(app_data_dir(), std::filesystem::path("/srv/local/VelkorAI"));
  local.set("");  // used as it stands: a folder relative to the current one
  EXPECT_EQ(app_data_dir(), std::filesystem::path("VelkorAI"));
  local.set("  relative ");
  EXPECT_EQ(app_data_dir(), std::filesystem::path("  relative /VelkorAI"));
  local.set(std::nullopt);
  EXPECT_EQ(app_data_dir(), std::filesystem::path("/srv/xdg/VelkorAI"));
  xdg.set(std::nullopt);
  EXPECT_EQ(app_data_dir(), std::filesystem::path("/home/tester/.local/share/VelkorAI"));
  EXPECT_EQ(session_file_path(), std::filesystem::path("/home/tester/.local/share/VelkorAI/auth/session.dpapi"));
  EXPECT_EQ(pending_update_path(),
            std::filesystem::path("/home/tester/.local/share/VelkorAI/updates/pending-update.json"));
}

TEST(StateKey, NormalisesOrRefusesKeys) {
  const std::pair<std::string, std::string> accepted[] = {
      {" Foo.Bar_1-x ", "foo.bar_1-x"},
      {"FOO", "foo"},
      {".", "."},
      {"..", ".."},
      {"\xC2\xA0"
       "a\xE3\x80\x80",
       "a"},
      {"workspace.project-state.ab12", "workspace.project-state.ab12"},
      {"console", "console"},
      {"com10", "com10"},
      {"com0", "com0"},
      {"x.nul", "x.nul"},
  };
  for (const auto& [key, normalized] : accepted) EXPECT_EQ(normalize_state_key(key), normalized) << key;

  const std::pair<std::string, std::string_view> refused[] = {
      {"", kEmptyStateKey},       {"   ", kEmptyStateKey},
      {"a/b", kInvalidStateKey},  {"a\\b", kInvalidStateKey},
      {"a b", kInvalidStateKey},  {"ação", kInvalidStateKey},
      {"é", kInvalidStateKey},    {std::string("a\0b", 3), kInvalidStateKey},
      {"nul", kInvalidStateKey},  {"Con.x", kInvalidStateKey},
      {"LPT9", kInvalidStateKey}, {"com1.json", kInvalidStateKey},
  };
  for (const auto& [key, text] : refused) {
    EXPECT_EQ(failure_text([&] { normalize_state_key(key); }), text) << key;
  }
}

TEST_F(CoreTest, StateStoreKeepsExactTextPerNormalisedKey) {
  const std::string value = "{\"a\": [1, 2]}\n\xC3\xA7";
  EXPECT_TRUE(state_store_write({" Foo.Bar_1-x ", value}));
  EXPECT_EQ(testing::read_bytes(data() / "state" / "foo.bar_1-x.json"), value);
  EXPECT_EQ(state_store_read("FOO.BAR_1-X"), value);

  EXPECT_TRUE(state_store_write({"FOO", "upper"}));
  EXPECT_TRUE(state_store_write({"foo", "lower"}));
  EXPECT_EQ(state_store_read("Foo"), "lower");

  EXPECT_TRUE(state_store_write({".", "dot"}));
  EXPECT_TRUE(state_store_write({"..", "dots"}));
  EXPECT_EQ(testing::read_bytes(data() / "state" / "..json"), "dot");
  EXPECT_EQ(testing::read_bytes(data() / "state" / "...json"), "dots");

  EXPECT_TRUE(state_store_write({"empty", ""}));
  EXPECT_EQ(std::filesystem::file_size(data() / "state" / "empty.json"), 0u);
  EXPECT_EQ(state_store_read("empty"), std::optional<std::string>(""));
  EXPECT_EQ(state_store_read("never"), std::nullopt);
}

TEST_F(CoreTest, StateStoreCreatesTheDataFolderOnFirstWriteOnly) {
  EXPECT_EQ(state_store_read("k"), std::nullopt);
  EXPECT_TRUE(state_store_clear("k"));
  EXPECT_FALSE(std::filesystem::exists(data()));
  EXPECT_EQ(failure_text([] { state_store_write({"a/b", "x"}); }), kInvalidStateKey);
  EXPECT_EQ(failure_text([] { state_store_read("  "); }), kEmptyStateKey);
  EXPECT_EQ(failure_text([] { state_store_clear("nul"); }), kInvalidStateKey);
  EXPECT_FALSE(std::filesystem::exists(data()));
  EXPECT_TRUE(state_store_write({"k", "v"}));
  EXPECT_TRUE(std::filesystem::is_directory(data() / "state"));
}

TEST_F(CoreTest, StateStoreClearAndItsFailures) {
  VELKOR_SKIP_ON_WINDOWS("the failure texts are the Linux C library's");
  EXPECT_TRUE(state_store_write({"k", "v"}));
  EXPECT_TRUE(state_store_clear("K"));
  EXPECT_TRUE(state_store_clear("k"));
  EXPECT_EQ(state_store_read("k"), std::nullopt);

  std::filesystem::create_directories(data() / "state" / "folder.json");
  EXPECT_EQ(failure_text([] { state_store_clear("folder"); }), "Is a directory");
  EXPECT_EQ(failure_text([] { state_store_write({"folder", "x"}); }), "Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(data() / "state" / "folder.json"));

  testing::write_bytes(data() / "state" / "binary.json", "\xFF\xFE");
  EXPECT_EQ(failure_text([] { state_store_read("binary"); }), "stream did not contain valid UTF-8");
}

// A value is read only from a regular file of a bounded size: anything else in its place fails at once with a
// text that names the file, and stays where it is.
TEST_F(CoreTest, StateStoreReadsOnlyARegularFileOfABoundedSize) {
  const std::filesystem::path state = data() / "state";
  std::filesystem::create_directories(state / "folder.json");
  testing::write_bytes(state / "huge.json", "");
  std::filesystem::resize_file(state / "huge.json", kMaxStateValueBytes + 1);  // sparse
  std::vector<std::pair<std::string, std::string>> cases = {
      {"folder", "é uma pasta, e não um arquivo comum."},
      {"huge", "passa do limite de 256 MiB."},
  };
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((state / "fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", state / "zero.json");
  cases.emplace_back("fifo", "não é um arquivo comum.");
  cases.emplace_back("zero", "é um link, e não um arquivo comum.");
#endif
  for (const auto& [key, what] : cases) {
    const std::filesystem::path file = state / (key + ".json");
    EXPECT_EQ(failure_text([&] { state_store_read(key); }),
              "O arquivo " + base::path_text(file) + " não foi lido: " + what);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file))) << key;
  }
}

TEST_F(CoreTest, StateStoreWriteReplacesWholeFilesWithoutLeftovers) {
  EXPECT_TRUE(state_store_write({"k", std::string(100000, 'a')}));
  EXPECT_TRUE(state_store_write({"k", "short"}));
  EXPECT_EQ(state_store_read("k"), "short");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data() / "state"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"k.json"});
}

}  // namespace
}  // namespace velkor::core
