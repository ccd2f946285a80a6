#include <sys/stat.h>

#include "core/open_external.h"
#include "core_fixture.h"
#include "support/skip.h"

namespace velkor::core {
namespace {

/// Records what it is asked to open; fails with `error` when that is set.
class RecordingOpener final : public platform::Opener {
 public:
  void open_uri(const std::string& uri) override {
    if (!error.empty()) throw base::Failure(error);
    opened.push_back("uri " + uri);
  }
  void open_path(const std::filesystem::path& path) override {
    if (!error.empty()) throw base::Failure(error);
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

// Local files: only the program's logs, that is files ending in ".log" inside the data folder, resolved.
TEST_F(OpenExternalTest, OpensOnlyTheProgramsLogsAmongLocalFiles) {
  VELKOR_SKIP_UNDER_WINE("Wine cannot create symbolic links");
  const auto logs = data() / "build-cache" / "logs";
  const auto outside = root_ / "outside";
  std::filesystem::create_directories(logs);
  std::filesystem::create_directories(data() / "state");
  std::filesystem::create_directories(outside);
  testing::write_bytes(logs / "run 1.log", "log");
  testing::write_bytes(logs / "CLIENT.LOG", "log");
  testing::write_bytes(data() / "updates.log", "log");
  testing::write_bytes(data() / "state" / "a.json", "{}");
  for (const char* name : {"mod.jar", "tool.py", "setup.exe", "app.desktop", "notes.txt"}) {
    testing::write_bytes(logs / name, "x");
  }
  testing::write_script(logs / "run.sh", "echo hi\n");
  testing::write_script(logs / "exec.log", "echo hi\n");
  testing::write_bytes(outside / "secret.log", "secret");
  testing::write_bytes(outside / "secret.txt", "secret");
  std::filesystem::create_symlink(outside / "secret.log", logs / "out.log");
  std::filesystem::create_symlink(outside / "secret.txt", logs / "link.log");
  std::filesystem::create_symlink(logs / "notes.txt", logs / "notes.log");
  std::filesystem::create_symlink(outside, logs / "elsewhere");

  const std::string base = "file://" + logs.string();
  struct Case {
    std::string address;
    std::string opened;  // empty: refused
  };
  const Case cases[] = {
      {base + "/run 1.log", "path " + (logs / "run 1.log").string()},
      {"file://localhost" + logs.string() + "/run%201.log", "path " + (logs / "run 1.log").string()},
      {"  " + base + "/CLIENT.LOG  ", "path " + (logs / "CLIENT.LOG").string()},
      {"file://" + data().string() + "/state/../updates.log", "path " + (data() / "updates.log").string()},
      {base, ""},  // a folder
      {"file://" + data().string(), ""},
      {base + "/run.sh", ""},
      {base + "/exec.log", ""},  // a program, whatever its name
      {base + "/mod.jar", ""},
      {base + "/tool.py", ""},
      {base + "/setup.exe", ""},
      {base + "/app.desktop", ""},
      {base + "/notes.txt", ""},
      {base + "/notes.log", ""},  // a link to a file that is no log
      {base + "/out.log", ""},    // a link out of the data folder
      {base + "/link.log", ""},
      {base + "/elsewhere/secret.log", ""},
      {base + "/../../../outside/secret.log", ""},
      {"file://" + (outside / "secret.log").string(), ""},
      {"file://" + (data() / "state" / "a.json").string(), ""},
      {base + "/missing.log", ""},
      {"file:///etc/shadow", ""},
      {"file:///proc/self/environ", ""},
      {"file://other.host" + logs.string() + "/run%201.log", ""},
      {"file:relative/run.log", ""},
      {"javascript:alert(1)", ""},
      {"velkor://auth/callback?code=1", ""},
      {"ftp://x.test/f", ""},
      {"C:\\Windows\\notepad.exe", ""},
      {"/usr/bin/sh", ""},
      {"data:text/html,<b>x</b>", ""},
      {"smb://host/share", ""},
  };
  for (const Case& c : cases) {
    opener_->opened.clear();
    if (c.opened.empty()) {
      EXPECT_EQ(testing::failure_text([&] { auth_open_external(c.address); }), kNotAllowed) << c.address;
      EXPECT_TRUE(opener_->opened.empty()) << c.address;
    } else {
      EXPECT_TRUE(auth_open_external(c.address)) << c.address;
      EXPECT_EQ(opener_->opened, std::vector<std::string>{c.opened}) << c.address;
    }
  }
}

// Mail addresses open unless their query holds a field that attaches files.
TEST_F(OpenExternalTest, RefusesMailAddressesThatAttachFiles) {
  const std::pair<const char*, bool> cases[] = {
      {"mailto:a@b.test", true},
      {"mailto:a@b.test?subject=attach&body=attachment", true},
      {"mailto:a@b.test?attached=1&attachments=2", true},
      {"mailto:a@b.test?attach=/etc/passwd", false},
      {"mailto:a@b.test?subject=x&ATTACH=/home/u/.ssh/id_ed25519", false},
      {"mailto:a@b.test?Attachment=y", false},
      {"mailto:a@b.test?%61ttach=y", false},
      {"mailto:a@b.test?%41TTACHMENT=y", false},
      {"mailto:a@b.test?body=x&attach", false},
      {"mailto:a@b.test?subject=x;attach=y", false},
      {"mailto:a@b.test?subject=x?attach=y", false},
      {"mailto:a@b.test?subject=x#&attach=y", false},
      {"mailto:a@b.test?+attach+=y", false},
      {"MAILTO:a@b.test?attach=x", false},
      {"mailto:?attach=x", false},
      // Other spellings of the same field.
      {"mailto:a@b.test#attach=/etc/passwd", false},
      {"mailto:a@b.test?attach%3D/etc/passwd", false},
      {"mailto:a@b.test?subject=x&ATTACH%3d/etc/passwd", false},
      {"mailto:a@b.test?x-attach=/etc/passwd", false},
      {"mailto:a@b.test?X-Attachment=/etc/passwd", false},
      {"mailto:a@b.test?attachment%00=/etc/passwd", false},
      {"mailto:a@b.test?%09attach%20=/etc/passwd", false},
      {"mailto:a@b.test?subject=x-attached&body=x-attachments", true},
      {"mailto:a@b.test#top", true},
  };
  for (const auto& [address, opens] : cases) {
    opener_->opened.clear();
    if (opens) {
      EXPECT_TRUE(auth_open_external(address)) << address;
      EXPECT_EQ(opener_->opened, std::vector<std::string>{std::string("uri ") + address});
    } else {
      EXPECT_EQ(testing::failure_text([&] { auth_open_external(address); }), kNotAllowed) << address;
      EXPECT_TRUE(opener_->opened.empty()) << address;
    }
  }
}

TEST_F(OpenExternalTest, OpenerFailureIsReported) {
  opener_->error = "No application is registered as handling this file";
  EXPECT_EQ(testing::failure_text([] { auth_open_external("https://x.test"); }),
            "Falha ao abrir navegador: No application is registered as handling this file");
}

}  // namespace
}  // namespace velkor::core
