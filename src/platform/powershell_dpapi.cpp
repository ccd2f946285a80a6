/*
 * Runs the Windows data-protection calls in a PowerShell child and turns its outcome into bytes or
 * an exception. protect and unprotect encode their bytes as Base64, pass them with the matching
 * script to run_script, and decode what comes back. Binary data thus crosses the child's text
 * streams as plain ASCII; "abc", for example, travels as "YWJj". A child that cannot start raises
 * ProtectorUnavailable, while one that ran and failed raises Failure, and callers rely on that
 * difference to decide whether stored data says anything.
 */
#include "platform/powershell_dpapi.h"

#include <variant>

#include "base/base64.h"
#include "base/exit_code.h"
#include "base/utf8.h"
#include "platform/process.h"
#include "platform/protector.h"
#include "platform/system_folder.h"

namespace velkor::platform::dpapi {

namespace {

// The scripts use single quotes only, so that the argument needs no escaping of double quotes on Windows.
std::string script_for(std::string_view call, std::string_view empty_marker) {
  std::string script;
  // Makes cmdlet errors terminating, so a failed step ends the script with a non-zero exit code
  // instead of running on to the output line.
  script += "$ErrorActionPreference = 'Stop'; ";
  script += "Add-Type -AssemblyName System.Security; ";
  script += "$inputBase64 = [Console]::In.ReadToEnd(); ";
  script += "$bytes = [Convert]::FromBase64String($inputBase64.Trim()); ";
  script += "$result = [System.Security.Cryptography.ProtectedData]::";
  script += call;
  script += "($bytes, $null, [System.Security.Cryptography.DataProtectionScope]::CurrentUser); ";
  // A null or empty result throws the marker, which run_script then reports as the error detail;
  // it never passes for a successful empty answer.
  script += "if ($null -eq $result -or $result.Length -eq 0) { throw '";
  script += empty_marker;
  script += "' }; ";
  script += "[Console]::Out.Write([Convert]::ToBase64String($result))";
  return script;
}

std::string decode_answer(const std::string& answer, std::string_view failure_prefix) {
  // The decoder answers either an error or the bytes, so the error is ruled out before the string
  // is moved out.
  auto decoded = base::base64::decode(answer);
  if (auto* error = std::get_if<base::base64::DecodeError>(&decoded))
    throw base::Failure(std::string(failure_prefix) + error->text);
  return std::move(std::get<std::string>(decoded));
}

class PowerShellProtector final : public Protector {
 public:
  // The entry name is dropped here: the result is bound to the Windows user, not to the entry it
  // was protected for.
  std::string protect(std::string_view, std::string_view plain) override { return dpapi::protect(plain); }
  std::string unprotect(std::string_view, std::string_view protected_bytes) override {
    return dpapi::unprotect(protected_bytes);
  }
};

}  // namespace

std::vector<std::string> powershell_arguments(std::string_view script) {
  return {"-NoProfile", "-NonInteractive", "-Command", std::string(script)};
}

std::string protect_script() { return script_for("Protect", "DPAPI_PROTECT_EMPTY"); }

std::string unprotect_script() { return script_for("Unprotect", "DPAPI_UNPROTECT_EMPTY"); }

std::string run_script(std::string_view script, std::optional<std::string_view> input) {
  ProcessRequest request;
  // By its path in the system folder on Windows: a bare name would be searched in the current folder first.
  request.program = powershell_program();
  request.args = powershell_arguments(script);
  // Absent input becomes an empty string rather than no value, so the child reads an immediate end
  // of input.
  request.stdin_data = std::string(input.value_or(std::string_view{}));
  ProcessResult result;
  try {
    result = run_process(request);
  } catch (const SpawnError& error) {
    throw ProtectorUnavailable(std::string("Falha ao executar PowerShell DPAPI: ") + error.what());
  }
  // An absent exit code compares unequal to 0, so a child ended by a signal takes the failure path
  // below.
  if (result.exit_code == 0) return std::string(base::trim_white_space(base::utf8_lossy(result.stdout_text)));
  std::string detail(base::trim_white_space(base::utf8_lossy(result.stderr_text)));
  if (detail.empty()) {
    detail = result.exit_code ? "status " + base::describe_exit_code(*result.exit_code)
                              : std::string("status terminated by a signal");
  }
  throw base::Failure("DPAPI falhou: " + detail);
}

std::string protect(std::string_view bytes) {
  const std::string answer = run_script(protect_script(), base::base64::encode(bytes));
  std::string protected_bytes = decode_answer(answer, "Falha ao decodificar payload DPAPI protegido: ");
  // An empty answer would be written as an empty file, which reads back as no data at all.
  if (protected_bytes.empty()) throw base::Failure("DPAPI falhou: DPAPI_PROTECT_EMPTY");
  return protected_bytes;
}

std::string unprotect(std::string_view bytes) {
  const std::string answer = run_script(unprotect_script(), base::base64::encode(bytes));
  return decode_answer(answer, "Falha ao decodificar payload DPAPI descriptografado: ");
}

}  // namespace velkor::platform::dpapi

namespace velkor::platform {

std::unique_ptr<Protector> make_powershell_protector() { return std::make_unique<dpapi::PowerShellProtector>(); }

}  // namespace velkor::platform
