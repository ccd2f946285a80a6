// The feed check and the installer download against the loopback stand-in, with a recording PowerShell.

#include "updater/update_check.h"

#include <gtest/gtest.h>

#include "base/path_text.h"
#include "platform/sha256.h"
#include "records/codec.h"
#include "support/failure_text.h"
#include "updater/windows_commands.h"
#include "updater_fixture.h"

namespace velkor::updater {
namespace {

using records::to_compact_json;
using testing::failure_text;

// Drives the feed check and the installer download end to end: a local server plays the feed and
// the download host, and a fake PowerShell records its calls and gives scripted answers. Each case
// sets the routes, calls fetch_update_feed or updater_download, then compares the compact JSON or
// failure text, the entry in state_.pending_update and the files in the updates folder. That
// shared entry links the two steps: the check fills it, a verified download adds a path and hash
// to it, and a later check reads them back. Routes must therefore be set before the call, and any
// lock on the entry released before the next one.
constexpr const char* kInstaller = "MZ fake installer bytes";

// Seeds the state with a version that no feed in the table offers, so a replaced, a cleared and an
// untouched entry can be told apart afterwards.
PendingUpdate earlier_entry() {
  PendingUpdate p;
  p.version = "0.5.0";
  p.installer_url = "http://localhost/old.exe";
  return p;
}

class FeedTest : public UpdaterTest {};

TEST_F(FeedTest, AnswersAndThePendingUpdateFollowTheFeed) {
  struct Case {
    std::string name;
    std::string route;   // the /feed route
    std::string answer;  // the compact answer, or the failure text
    // Failures expect Unchanged, while a good answer with no newer version expects Cleared: an
    // error must not lose the known update, but an up-to-date answer must.
    enum { Replaced, Cleared, Unchanged } pending;
  };
  const std::string feed = R"({"version":"0.7.0","notes":"Novidades","installerUrl":"http://localhost/i.exe"})";
  // The array form is positional: version, notes and installerUrl come first, and six values are
  // expected, so the row with five fails to decode. In the row with " v0.6.4 ", the spaces and the
  // "v" are ignored when comparing with 0.6.4, so hasUpdate is false, yet latestVersion still
  // shows the text exactly as the feed sent it.
  const Case cases[] = {
      {"newer", R"({"json":)" + feed + "}",
       R"({"currentVersion":"0.6.4","latestVersion":"0.7.0","hasUpdate":true,"downloaded":false,"channel":"stable","notes":"Novidades"})",
       Case::Replaced},
      {"array form", R"({"json":["0.7.0","Novidades","http://localhost/i.exe",null,null,null]})",
       R"({"currentVersion":"0.6.4","latestVersion":"0.7.0","hasUpdate":true,"downloaded":false,"channel":"stable","notes":"Novidades"})",
       Case::Replaced},
      {"extra keys",
       R"({"json":{"version":"0.7.0","installerUrl":"http://localhost/i.exe","releasedAt":"2026-01-01"}})",
       R"({"currentVersion":"0.6.4","latestVersion":"0.7.0","hasUpdate":true,"downloaded":false,"channel":"stable","notes":null})",
       Case::Replaced},
      {"same version written otherwise", R"({"json":{"version":" v0.6.4 ","installerUrl":"http://localhost/i.exe"}})",
       R"({"currentVersion":"0.6.4","latestVersion":" v0.6.4 ","hasUpdate":false,"downloaded":false,"channel":"stable","notes":null})",
       Case::Cleared},
      {"no version", R"({"json":{"installerUrl":"http://localhost/i.exe"}})",
       R"({"currentVersion":"0.6.4","latestVersion":null,"hasUpdate":false,"downloaded":false,"channel":"stable","notes":null})",
       Case::Cleared},
      {"all null", R"({"json":{"version":null,"notes":null,"installerUrl":null}})",
       R"({"currentVersion":"0.6.4","latestVersion":null,"hasUpdate":false,"downloaded":false,"channel":"stable","notes":null})",
       Case::Cleared},
      {"newer without installerUrl", R"({"json":{"version":"0.7.0"}})", "Feed sem installerUrl.", Case::Unchanged},
      {"404", R"({"status":404,"body":"{}"})", "Falha ao consultar updates (status 404 Not Found).", Case::Unchanged},
      {"503", R"({"status":503})", "Falha ao consultar updates (status 503 Service Unavailable).", Case::Unchanged},
      {"unknown status", R"({"status":599})", "Falha ao consultar updates (status 599 <unknown status code>).",
       Case::Unchanged},
      {"not JSON", R"({"body":"<html>"})", "error decoding response body", Case::Unchanged},
      {"version a number", R"({"json":{"version":7}})", "error decoding response body", Case::Unchanged},
      {"five values", R"({"json":["0.7.0",null,null,null,null]})", "error decoding response body", Case::Unchanged},
      {"redirected", R"({"status":302,"headers":{"Location":"/feed-moved"}})",
       R"({"currentVersion":"0.6.4","latestVersion":"0.7.0","hasUpdate":true,"downloaded":false,"channel":"stable","notes":"Novidades"})",
       Case::Replaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // /feed-moved is served in every case, but only the "redirected" row points to it. That row
    // passes only if the check follows the relative Location.
    routes(R"("/feed":)" + c.route + R"(,"/feed-moved":{"json":)" + feed + "}");
    *state_.pending_update.lock() = earlier_entry();
    std::string answer;
    try {
      // The answer and the failure text share one string, so a single comparison covers both
      // outcomes, and an unexpected failure shows its message in the test output.
      answer = to_compact_json(fetch_update_feed(state_, "0.6.4"));
    } catch (const base::Failure& error) {
      answer = error.what();
    }
    EXPECT_EQ(answer, c.answer);
    // Taken after the fetch has returned, and released at the end of the iteration, before the
    // next case seeds the entry again.
    auto pending = state_.pending_update.lock();
    switch (c.pending) {
      case Case::Replaced:
        // An assertion rather than an expectation, because the lines below dereference the
        // optional; a failure here leaves the test at once.
        ASSERT_TRUE(pending->has_value());
        EXPECT_EQ((*pending)->version, "0.7.0");
        EXPECT_EQ((*pending)->installer_url, "http://localhost/i.exe");
        break;
      case Case::Cleared:
        EXPECT_FALSE(pending->has_value());
        break;
      case Case::Unchanged:
        ASSERT_TRUE(pending->has_value());
        EXPECT_EQ((*pending)->version, "0.5.0");
        break;
    }
  }
}

TEST_F(FeedTest, TheChannelAndAnUnreachableFeed) {
  // The spaces and capitals show that the channel is trimmed and lower-cased: " BETA " is answered
  // as "beta".
  testing::ScopedEnv channel("VELKOR_DESKTOP_CHANNEL", " BETA ");
  routes(feed_with(R"({"version":"0.6.4"})"));
  EXPECT_EQ(fetch_update_feed(state_, "0.6.4").channel, "beta");

  // Overrides the feed address with a loopback port where no server is expected. The connection
  // error's wording can differ between systems, so the test asks only for some failure.
  testing::ScopedEnv feed("VELKOR_DESKTOP_UPDATE_FEED_URL", "http://127.0.0.1:1/feed");
  EXPECT_NE(failure_text([&] { fetch_update_feed(state_, "0.6.4"); }), "<no failure>");
}

TEST_F(FeedTest, ADownloadedFileIsKeptOnlyForTheSameRelease) {
  const fs::path file = updates() / "setup.exe";
  testing::write_bytes(file, "x");
  // The recorded hash matches the one-byte file written by the test, so the entry looks like the
  // result of a finished, verified download.
  const auto downloaded_entry = [&] {
    PendingUpdate p;
    p.version = "0.7.0";
    p.installer_url = "http://localhost/i.exe";
    p.downloaded_path = file;
    p.verified_sha256 = platform::sha256_hex("x");
    return p;
  };
  struct Case {
    const char* feed;
    bool file_there;
    bool downloaded;
  };
  // The first row matches the entry fully and each later row changes one thing: the URL, the
  // version, or the presence of the file. Each change alone is enough to turn downloaded to false.
  const Case cases[] = {
      {R"({"version":"0.7.0","installerUrl":"http://localhost/i.exe"})", true, true},
      {R"({"version":"0.7.0","installerUrl":"http://localhost/other.exe"})", true, false},
      {R"({"version":"0.7.1","installerUrl":"http://localhost/i.exe"})", true, false},
      {R"({"version":"0.7.0","installerUrl":"http://localhost/i.exe"})", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feed);
    // The file is set up anew for each row, so no row depends on what the one before left on disk.
    if (c.file_there)
      testing::write_bytes(file, "x");
    else
      fs::remove(file);
    *state_.pending_update.lock() = downloaded_entry();
    routes(feed_with(c.feed));
    EXPECT_EQ(fetch_update_feed(state_, "0.6.4").downloaded, c.downloaded);
    auto pending = state_.pending_update.lock();
    // The path stays with the same release even when the file is gone: the next check answers false.
    const bool same =
        std::string(c.feed).find("0.7.0\",\"installerUrl\":\"http://localhost/i.exe") != std::string::npos;
    // The second and third feeds describe another release, so the old path must be dropped. The
    // fourth has the same version and URL, so the path stays although downloaded was false.
    EXPECT_EQ((*pending)->downloaded_path.has_value(), same);
  }
}

class DownloadTest : public UpdaterTest {
 protected:
  void SetUp() override {
    UpdaterTest::SetUp();
    // The base SetUp has to run first, because the fake program is placed in the fixture's bin
    // folder.
    powershell_ = std::make_unique<FakeProgram>(bin(), "powershell");
    powershell_->answer(testing::Recipe().out("SUBJECT:CN=Velkor AI, O=Velkor AI\n").exit(0));
  }
  /// The feed offering 0.7.0 with `extra` keys, and the installer at /i.exe.
  void offer(const std::string& extra = "", const std::string& installer_route = "") {
    // The text is a run of JSON members, not a whole object. `extra` goes just before the closing
    // brace of the feed object, so it must be empty or start with a comma; `installer_route` must
    // be a complete route object, and when it is empty the route serves kInstaller.
    routes(feed_with(R"({"version":"0.7.0","notes":"N","installerUrl":")" + local("/i.exe") + "\"" + extra + "}") +
           R"(,"/i.exe":)" +
           (installer_route.empty() ? std::string(R"({"body":")") + kInstaller + "\"}" : installer_route));
  }
  // Gives the compact JSON on success and the message on failure. Success text begins with "{", so
  // tests that don't care about the details check only the first character.
  std::string download(const PublisherCheck& check) {
    try {
      return to_compact_json(updater_download(state_, "0.6.4", check));
    } catch (const base::Failure& error) {
      return error.what();
    }
  }
  /// The publisher check through the recording PowerShell, found on PATH.
  PublisherCheck fake() { return powershell_publisher_check("powershell"); }
  // The file name expected when the feed names none: it is built from the offered version, here
  // 0.7.0.
  fs::path target() const { return updates() / "Velkor Desktop v0.7.0-x64-setup.exe"; }

  std::unique_ptr<FakeProgram> powershell_;
};

TEST_F(DownloadTest, WritesChecksAndRecordsTheInstaller) {
  const std::string sha = platform::sha256_hex(kInstaller);
  std::string upper = sha;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The feed's checksum is sent in capitals with spaces around it, and must still match. What is
  // recorded later is the plain lower-case form.
  offer(R"(,"installerSha256":"  )" + upper + "  \"");
  EXPECT_EQ(
      download(fake()),
      R"({"currentVersion":"0.6.4","latestVersion":"0.7.0","hasUpdate":true,"downloaded":true,"channel":"stable","notes":"N"})");
  EXPECT_EQ(testing::read_bytes(target()), kInstaller);
  {
    // The inner scope frees the lock before the fetch at the end of the test, which works on the
    // same entry.
    auto pending = state_.pending_update.lock();
    EXPECT_EQ((*pending)->downloaded_path, target());
    EXPECT_EQ((*pending)->verified_sha256, sha);
  }
  // PowerShell saw exactly the four arguments, with the built-in publisher.
  const auto calls = powershell_->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], publisher_powershell_arguments(base::path_text(target()), kBuiltInPublisher));
  // No header of the program's own reached the host.
  for (const auto& request : server().requests()) {
    // Each header is a pair, with its name at index 0.
    for (const auto& header : request.find("headers")->as_array()) {
      const std::string name = header.as_array()[0].as_string();
      EXPECT_TRUE(name == "Host" || name == "Accept") << name;
    }
  }
  // The next check finds it downloaded.
  EXPECT_TRUE(fetch_update_feed(state_, "0.6.4").downloaded);
}

TEST_F(DownloadTest, EveryRequiredPublisherIsChecked) {
  struct Case {
    std::optional<std::string> env;
    std::string feed_publisher;  // "" for none
    std::vector<std::string> expected;
  };
  // A non-blank environment value takes the place of the built-in publisher, while a feed value is
  // added after it. Values are trimmed, blank ones ignored, and a repeated name is checked once:
  // "Velkor AI" from the feed leaves a single call. The last name holds a typographic apostrophe,
  // which PowerShell also reads as a single quote, so it must get through the script's quoting.
  const Case cases[] = {
      {std::nullopt, "", {"Velkor AI"}},
      {std::nullopt, "   ", {"Velkor AI"}},
      {std::nullopt, " Velkor Labs ", {"Velkor AI", "Velkor Labs"}},  // the feed adds, never replaces
      {std::nullopt, "Velkor AI", {"Velkor AI"}},
      {" Outra Empresa ", "", {"Outra Empresa"}},
      {"   ", "", {"Velkor AI"}},
      {"Outra Empresa", "Jo\xE2\x80\x99s", {"Outra Empresa", "Jo\xE2\x80\x99s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feed_publisher);
    testing::ScopedEnv env("VELKOR_DESKTOP_UPDATER_PUBLISHER", c.env);
    // Recorded calls pile up across downloads, so they are cleared to make the count below belong
    // to this case alone.
    fs::remove_all(powershell_->calls_dir());
    offer(c.feed_publisher.empty() ? "" : R"(,"installerPublisher":")" + c.feed_publisher + "\"");
    EXPECT_EQ(download(fake()).substr(0, 1), "{");
    const auto calls = powershell_->calls();
    ASSERT_EQ(calls.size(), c.expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // Index 3 is the last of the four arguments, the script itself. Comparing position by
      // position also fixes the order: the built-in or environment publisher first, then the
      // feed's.
      EXPECT_EQ(calls[i][3], publisher_script(base::path_text(target()), c.expected[i]));
    }
  }
}

TEST_F(DownloadTest, FailuresDeleteOnlyTheFileThatFailedItsChecks) {
  const std::string sha = platform::sha256_hex(kInstaller);
  const std::string invalid = "UPDATER_PUBLISHER_INVALID: Assinatura/publisher inválido no instalador baixado. ";
  struct Case {
    std::string name;
    std::string extra;            // feed keys
    std::string installer_route;  // "" for the installer
    testing::Recipe powershell;   // its answer
    std::string text;             // the failure, or its start when it ends with "…"
    bool file_stays;
    bool use_unavailable = false;
  };
  using testing::Recipe;
#ifdef _WIN32
  // The wording for an exit status depends on the platform, and it appears in the message only
  // when PowerShell printed nothing.
  const std::string silent = "status exit code: 7";
#else
  const std::string silent = "status exit status: 7";
#endif
  // "ABC" plus 61 zeros makes 64 characters, the full length of a SHA-256 in hex, so this row
  // fails on its value and not on its length. The "checksum shorter" row covers the length with 63
  // characters.
  const std::string mismatch = std::string(R"(,"installerSha256":"ABC)") + std::string(61, '0') + "\"";
  // In the checksum rows PowerShell would answer with success, so only the hash can cause the
  // failure. For the publisher rows, the detail after the prefix is the trimmed standard error if
  // there is any, else the trimmed standard output, else the exit status: "out" with "  boom  "
  // gives "boom".
  const Case cases[] = {
      {"checksum mismatch", mismatch, "", Recipe().exit(0),
       "UPDATER_SHA256_MISMATCH: Integridade do instalador inválida (sha256). esperado=ABC" + std::string(61, '0') +
           " recebido=" + sha,
       false},
      {"checksum shorter", R"(,"installerSha256":")" + sha.substr(1) + "\"", "", Recipe().exit(0),
       "UPDATER_SHA256_MISMATCH: Integridade do instalador inválida (sha256). esperado=" + sha.substr(1) +
           " recebido=" + sha,
       false},
      {"unsigned", "", "", Recipe().out("STATUS:NotSigned\n").exit(3), invalid + "STATUS:NotSigned", false},
      {"blank subject", "", "", Recipe().out("SUBJECT:\n").exit(4), invalid + "SUBJECT:", false},
      {"other subject", "", "", Recipe().out("SUBJECT:CN=Other, O=Somebody\n").exit(5),
       invalid + "SUBJECT:CN=Other, O=Somebody", false},
      {"standard error first", "", "", Recipe().out("out\n").err("  boom  \n").exit(1), invalid + "boom", false},
      {"silent", "", "", Recipe().exit(7), invalid + silent, false},
      {"no Authenticode here", "", "", Recipe().exit(0),
       invalid + "Verificação Authenticode indisponível neste sistema.", false, true},
      {"404", "", R"({"status":404})", Recipe().exit(0), "Falha ao baixar update (status 404 Not Found).", false},
      {"host off the list", "", R"({"status":302,"headers":{"Location":"http://example.com/i.exe"}})", Recipe().exit(0),
       "Host de download não permitido: example.com. Hosts permitidos: …", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from an empty folder, so an installer left by one row cannot affect the file checks
    // of the next. The older installer is written again right after, to show that cleaning up
    // touches only the new file.
    fs::remove_all(updates());
    testing::write_bytes(updates() / "Velkor Desktop v0.6.9-x64-setup.exe", "older");  // an earlier installer
    powershell_->answer(c.powershell);
    offer(c.extra, c.installer_route);
    const std::string text = download(c.use_unavailable ? unavailable_publisher_check() : fake());
    if (c.text.ends_with("…")) {
      // The ellipsis takes several bytes in UTF-8, so its length is measured from the string and
      // not taken as one before comparing the start.
      EXPECT_TRUE(text.starts_with(c.text.substr(0, c.text.size() - std::string("…").size()))) << text;
    } else {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(fs::exists(target()), c.file_stays);
    EXPECT_EQ(testing::read_bytes(updates() / "Velkor Desktop v0.6.9-x64-setup.exe"), "older");
    // The pending update stays as the check made it.
    auto pending = state_.pending_update.lock();
    // The feed check inside the download succeeded, so the entry exists even though the download
    // failed. A path here would make a later check treat a rejected installer as downloaded.
    ASSERT_TRUE(pending->has_value());
    EXPECT_FALSE((*pending)->downloaded_path.has_value());
  }
}

TEST_F(DownloadTest, APowerShellThatCannotStartFailsAndDeletes) {
  offer();
  const std::string text = download(powershell_publisher_check(bin() / "no-such-powershell"));
  EXPECT_TRUE(text.starts_with("Falha ao verificar assinatura do instalador: ")) << text;
  // The system's own reason follows the prefix and varies, so the test asks only that something is
  // there.
  EXPECT_GT(text.size(), std::string("Falha ao verificar assinatura do instalador: ").size());
  EXPECT_FALSE(fs::exists(target()));
}

TEST_F(DownloadTest, RedirectsAreFollowedAndEachTargetCheckedBeforeItIsRequested) {
  // A chain across both loopback names, relative and absolute.
  offer(
      "",
      R"({"status":302,"headers":{"Location":")" + local("/hop1") +
          R"("}},"/hop1":{"status":307,"headers":{"Location":"/hop2"}},"/hop2":{"status":301,"headers":{"Location":"http://127.0.0.1:)" +
          port() + R"(/final"}},"/final":{"body":"chained"})");
  EXPECT_EQ(download(fake()).substr(0, 1), "{");
  EXPECT_EQ(testing::read_bytes(target()), "chained");
  // The whole request list is compared in order, which shows that the feed was read first and each
  // hop was requested exactly once.
  EXPECT_EQ(server().request_urls(), "/feed /i.exe /hop1 /hop2 /final");

  // A host off the list is refused before it sees any request.
  fs::remove(target());
  offer("", R"({"status":302,"headers":{"Location":")" + server().off_list("/i.exe") + "\"}}");
  const std::string text = download(fake());
  EXPECT_TRUE(text.starts_with("Host de download não permitido: 127.0.0.2. Hosts permitidos: ")) << text;
  EXPECT_EQ(off_list_hits(), 0u);
  EXPECT_FALSE(fs::exists(target()));

  // A loop ends at the limit.
  offer("", R"({"status":302,"headers":{"Location":"/i.exe"}})");
  // The route redirects to itself, so without a limit the download would never end.
  EXPECT_EQ(download(fake()), "Muitos redirecionamentos (limite: 8).");
}

TEST_F(DownloadTest, NothingNewerDownloadsNothing) {
  routes(feed_with(R"({"version":"0.6.4","installerUrl":"http://localhost/i.exe"})"));
  // Having nothing to download is not a failure: the answer is that of a plain check, with
  // hasUpdate false.
  EXPECT_EQ(
      download(fake()),
      R"({"currentVersion":"0.6.4","latestVersion":"0.6.4","hasUpdate":false,"downloaded":false,"channel":"stable","notes":null})");
  // The folder must not even be created, so a check that finds nothing leaves no trace on disk.
  EXPECT_FALSE(fs::exists(updates()));
  EXPECT_TRUE(powershell_->calls().empty());
}

TEST_F(DownloadTest, AFeedNameOrVersionNeverLeavesTheUpdatesFolder) {
  struct Case {
    std::string version, name_key, file;
  };
  // A plain installerName is used as it is. The second one decodes from JSON to "..\evil.exe" and
  // is dropped in favour of the name built from the version. In the third row the version itself
  // holds slashes; each becomes an underscore, so "1.0/../../x" turns into "1.0_.._.._x" and stays
  // a single file name.
  const Case cases[] = {
      {"0.7.0", R"(,"installerName":"VelkorSetup.exe")", "VelkorSetup.exe"},
      {"0.7.0", R"(,"installerName":"..\\evil.exe")", "Velkor Desktop v0.7.0-x64-setup.exe"},
      {"1.0/../../x", "", "Velkor Desktop v1.0_.._.._x-x64-setup.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    routes(
        feed_with(R"({"version":")" + c.version + R"(","installerUrl":")" + local("/i.exe") + "\"" + c.name_key + "}") +
        R"(,"/i.exe":{"body":"x"})");
    EXPECT_EQ(download(fake()).substr(0, 1), "{");
    EXPECT_TRUE(fs::is_regular_file(updates() / c.file)) << c.file;
  }
  std::size_t entries = 0;
  // Adds one for each regular file anywhere under the data folder. The three rows write three
  // different names, so a fourth file would be a leftover or one written outside the updates
  // folder.
  for (const auto& entry : fs::recursive_directory_iterator(data_dir())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 3u);
}

}  // namespace
}  // namespace velkor::updater
