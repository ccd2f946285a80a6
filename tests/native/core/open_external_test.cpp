#include <sys/stat.h>

#include "core/commands.h"
#include "core_fixture.h"

namespace velkor::core {
namespace {

/// Records what it is asked to open; fails with `error` when that is set.
class RecordingOpener final : public platform::Opener {
 public:
  void open_uri(const std::string& uri) override {
    if (!error.empty()) throw Failure(error);
    opened.push_back("uri " + uri);
  }
  void open_path(const std::filesystem::path& path) override {
    if (!error.empty()) throw Failure(error);
    opened.push_back("path " + path.string());
  }
  std::vector<std::string> opened;
  std::string error;
};

class OpenExternalTest : public testing::CoreTest {
 protected:
  void SetUp() override { set_opener(opener_); }
  std::shared_ptr<RecordingOpener> opener_ = std::make_shared<RecordingOpener>();
};

constexpr std::string_view kNotAllowed = "Falha ao abrir navegador: endereço não permitido.";

TEST_F(OpenExternalTest, OpensWebMailAndPhoneAddressesTrimmed) {
  EXPECT_FALSE(auth_open_external("   "));
  EXPECT_FALSE(auth_open_external(""));
  EXPECT_TRUE(opener_->opened.empty());
  EXPECT_TRUE(auth_open_external("  https://x.test/login?next=%2F  "));
  EXPECT_TRUE(auth_open_external("HTTP://x.test"));
  EXPECT_TRUE(auth_open_external("mailto:a@b.test"));
  EXPECT_TRUE(auth_open_external("tel:+5511999999999"));
  EXPECT_EQ(opener_->opened, (std::vector<std::string>{"uri https://x.test/login?next=%2F", "uri HTTP://x.test",
                                                       "uri mailto:a@b.test", "uri tel:+5511999999999"}));
}

TEST_F(OpenExternalTest, OpensOnlyLocalFoldersAndFilesThatAreNotPrograms) {
  const auto logs = root_ / "build logs";
  std::filesystem::create_directories(logs);
  testing::write_bytes(logs / "run 1.log", "log");
  testing::write_script(logs / "run.sh", "echo hi\n");
  testing::write_bytes(logs / "app.desktop", "[Desktop Entry]\n");
  std::filesystem::create_symlink(logs / "run.sh", logs / "link.log");

  const std::string base = "file://" + logs.string();
  EXPECT_TRUE(auth_open_external(base));
  EXPECT_TRUE(auth_open_external(base + "/run 1.log"));
  EXPECT_TRUE(auth_open_external("file://localhost" + logs.string() + "/run%201.log"));
  EXPECT_EQ(opener_->opened, (std::vector<std::string>{"path " + logs.string(), "path " + logs.string() + "/run 1.log",
                                                       "path " + logs.string() + "/run 1.log"}));
  opener_->opened.clear();

  const std::string refused[] = {
      base + "/run.sh",
      base + "/app.desktop",
      base + "/link.log",
      base + "/missing.log",
      "file://other.host" + logs.string(),
      "file:relative/run.log",
      "javascript:alert(1)",
      "velkor://auth/callback?code=1",
      "ftp://x.test/f",
      "C:\\Windows\\notepad.exe",
      "/usr/bin/sh",
      "data:text/html,<b>x</b>",
      "smb://host/share",
  };
  for (const std::string& url : refused) {
    EXPECT_EQ(testing::failure_text([&] { auth_open_external(url); }), kNotAllowed) << url;
  }
  EXPECT_TRUE(opener_->opened.empty());
}

TEST_F(OpenExternalTest, OpenerFailureIsReported) {
  opener_->error = "No application is registered as handling this file";
  EXPECT_EQ(testing::failure_text([] { auth_open_external("https://x.test"); }),
            "Falha ao abrir navegador: No application is registered as handling this file");
}

}  // namespace
}  // namespace velkor::core
