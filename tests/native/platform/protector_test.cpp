/*
 * Exercises the DPAPI calls made through PowerShell without needing Windows. One test inspects the
 * argument list and scripts as plain text; the others put a shell script named powershell first on
 * PATH and let dpapi::protect and dpapi::unprotect start it. The shim saves its arguments and
 * standard input in SHIM_DIR and answers as SHIM_MODE says, so a test sets the mode, makes a call
 * and then reads the record. Each run overwrites that record, so it has to be checked before the
 * next call.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "platform/powershell_dpapi.h"
#include "platform/protector.h"
#include "support/failure_text.h"
#include "support/temp_folder.h"

namespace velkor::platform {
namespace {

using testing::failure_text;
namespace base64 = base::base64;

TEST(PowerShellDpapi, BuildsTheExactCommandLineAndScripts) {
  EXPECT_EQ(dpapi::powershell_arguments("S"),
            (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", "S"}));
  const std::string protect = dpapi::protect_script();
  const std::string unprotect = dpapi::unprotect_script();
  for (const std::string& script : {protect, unprotect}) {
    EXPECT_NE(script.find("$ErrorActionPreference = 'Stop'"), std::string::npos);
    EXPECT_NE(script.find("Add-Type -AssemblyName System.Security"), std::string::npos);
    EXPECT_NE(script.find("[Console]::In.ReadToEnd()"), std::string::npos);
    EXPECT_NE(script.find("$null, [System.Security.Cryptography.DataProtectionScope]::CurrentUser)"),
              std::string::npos);
    // The script travels as one -Command argument. A double quote inside it would need escaping on
    // a Windows command line, so the scripts keep to single quotes and a single line.
    EXPECT_EQ(script.find('"'), std::string::npos);
    EXPECT_EQ(script.find('\n'), std::string::npos);
  }
  EXPECT_NE(protect.find("[System.Security.Cryptography.ProtectedData]::Protect($bytes"), std::string::npos);
  EXPECT_NE(protect.find("throw 'DPAPI_PROTECT_EMPTY'"), std::string::npos);
  EXPECT_NE(unprotect.find("[System.Security.Cryptography.ProtectedData]::Unprotect($bytes"), std::string::npos);
  EXPECT_NE(unprotect.find("throw 'DPAPI_UNPROTECT_EMPTY'"), std::string::npos);
}

/// A `powershell` first on PATH that records its arguments and input and plays the mode it is given.
class PowerShellShim : public ::testing::Test {
 protected:
  void SetUp() override {
    // A NUL ends each recorded argument, so spaces and quotes in a script survive. The echo mode
    // pads its answer with blanks and a CRLF, which the caller has to trim before decoding.
    testing::write_script(dir_ / "powershell", R"SH(
printf '%s\0' "$@" > "$SHIM_DIR/args"
cat > "$SHIM_DIR/stdin"
case "$SHIM_MODE" in
  echo) printf '  %s\r\n' "$(cat "$SHIM_DIR/stdin")" ;;
  fixed) printf 'cHJvdGVjdGVk\n' ;;
  stderr) printf '  Acesso negado.\n' >&2; exit 1 ;;
  blank) printf '   \n' >&2; exit 3 ;;
  garbage) printf 'not base64!' ;;
  empty) exit 0 ;;
esac
)SH");
  }
  std::vector<std::string> recorded_args() const {
    const std::string raw = testing::read_bytes(dir_ / "args");
    std::vector<std::string> args;
    std::size_t start = 0;
    // Cuts the record at each NUL, keeping empty arguments: "a", NUL, NUL, "b", NUL gives "a", ""
    // and "b".
    for (std::size_t end; (end = raw.find('\0', start)) != std::string::npos; start = end + 1) {
      args.push_back(raw.substr(start, end - start));
    }
    return args;
  }
  // Declared first because the variables below are built from its path; it is also destroyed after
  // them.
  testing::TempFolder dir_;
  // The previous PATH stays behind the shim's folder, since the shim itself needs cat.
  testing::ScopedEnv path_{"PATH", dir_.path().string() + ":" + ::getenv("PATH")};
  testing::ScopedEnv shim_dir_{"SHIM_DIR", dir_.path().string()};
  testing::ScopedEnv mode_{"SHIM_MODE", "echo"};
};

TEST_F(PowerShellShim, ProtectAndUnprotectCarryTheDataOnStandardInput) {
  mode_.set("fixed");
  EXPECT_EQ(dpapi::protect("plain bytes"), "protected");
  EXPECT_EQ(recorded_args(), dpapi::powershell_arguments(dpapi::protect_script()));
  EXPECT_EQ(testing::read_bytes(dir_ / "stdin"), base64::encode("plain bytes"));

  // A large payload travels whole through standard input and back, never on the command line.
  mode_.set("echo");
  // In base64 this is 80000 characters, more than a Windows command line can hold and more than a
  // default Linux pipe buffers at once.
  const std::string big(60000, 'z');
  auto protector = make_powershell_protector();
  EXPECT_EQ(protector->unprotect("session", big), big);
  EXPECT_EQ(recorded_args(), dpapi::powershell_arguments(dpapi::unprotect_script()));
  EXPECT_EQ(testing::read_bytes(dir_ / "stdin"), base64::encode(big));
}

TEST_F(PowerShellShim, FailuresHaveTheirExactTexts) {
  struct Case {
    const char* mode;
    std::string protect_text;
    std::string unprotect_text;
  };
  // Blank error output falls back to the exit status. In "not base64!" the space, code 32, sits at
  // offset 3. A successful run with no output fails protect, but unprotect accepts it, since the
  // protected data may have been empty.
  const Case cases[] = {
      {"stderr", "DPAPI falhou: Acesso negado.", "DPAPI falhou: Acesso negado."},
      {"blank", "DPAPI falhou: status exit code: 3", "DPAPI falhou: status exit code: 3"},
      {"garbage", "Falha ao decodificar payload DPAPI protegido: Invalid symbol 32, offset 3.",
       "Falha ao decodificar payload DPAPI descriptografado: Invalid symbol 32, offset 3."},
      {"empty", "DPAPI falhou: DPAPI_PROTECT_EMPTY", "<no failure>"},
  };
  for (const Case& c : cases) {
    mode_.set(c.mode);
    EXPECT_EQ(failure_text<base::Failure>([] { dpapi::protect("x"); }), c.protect_text) << c.mode;
    EXPECT_EQ(failure_text<base::Failure>([] { dpapi::unprotect("x"); }), c.unprotect_text) << c.mode;
    try {
      dpapi::protect("x");
    } catch (const base::Failure& error) {
      // The script ran: these are failures of the data, not of reaching the protection.
      EXPECT_EQ(dynamic_cast<const ProtectorUnavailable*>(&error), nullptr) << c.mode;
    }
  }
}

TEST_F(PowerShellShim, MissingPowerShellIsUnavailable) {
  // Nothing creates this folder, so the lookup finds no powershell at all and the message ends in
  // the system's text for a missing file.
  testing::ScopedEnv no_path("PATH", (dir_ / "empty").string());
  EXPECT_EQ(failure_text<ProtectorUnavailable>([] { dpapi::unprotect("x"); }),
            "Falha ao executar PowerShell DPAPI: No such file or directory");
}

}  // namespace
}  // namespace velkor::platform
