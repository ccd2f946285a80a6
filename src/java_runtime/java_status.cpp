#include "java_runtime/java_status.h"

#include <limits>
#include <set>

#include "base/path_text.h"
#include "base/utf8.h"
#include "core/paths.h"
#include "java_runtime/examination.h"
#include "platform/files.h"
#include "platform/process.h"
#include "records/codec.h"
#include "records/java_records.h"

namespace velkor::java_runtime {

namespace fs = std::filesystem;
using records::DesktopJavaInstallation;
using records::DesktopJavaStatus;

namespace {

DesktopJavaInstallation unusable(DesktopJavaInstallation record, std::string message) {
  record.version = std::string(kUnknown);
  record.arch = std::string(kUnknown);
  record.major = 0;
  record.signature = std::string(kSignatureInvalid);
  record.valid = false;
  record.message = std::move(message);
  return record;
}

const DesktopJavaInstallation* first_valid(const std::vector<DesktopJavaInstallation>& detected,
                                           std::string_view source) {
  for (const auto& record : detected) {
    if (record.valid && record.source == source) return &record;
  }
  return nullptr;
}

}  // namespace

DesktopJavaInstallation validate_java_executable(const fs::path& exe, std::string_view source, const JavaHost& host) {
  DesktopJavaInstallation record;
  record.source = std::string(source);
  record.path = base::path_text(exe);
  record.javaHome = base::path_text(java_home_of(exe));
  if (!platform::metadata_readable(exe)) return unusable(std::move(record), std::string(kNotFoundMessage));

  platform::ProcessRequest request;
  request.program = exe;
  request.args = {"-XshowSettings:properties", "-version"};
  request.deadline = host.limits().java;
  platform::ProcessResult result;
  try {
    result = platform::run_process(request);
  } catch (const platform::SpawnError& error) {
    return unusable(std::move(record), std::string("Falha ao executar java -version: ") + error.what());
  }
  if (result.timed_out) {
    return unusable(std::move(record), "Falha ao executar java -version: " + time_limit_text(host.limits().java));
  }
  // The exit code is not looked at: the listing goes to the error stream and some runtimes end non-zero.
  const std::string output = base::utf8_lossy(result.stdout_text) + "\n" + base::utf8_lossy(result.stderr_text);
  const VersionOutput parsed = parse_java_version_output(output);
  const std::uint32_t major = java_major_version(parsed.version);
  record.version = parsed.version;
  record.arch = parsed.arch;
  // The record's number is signed; a major beyond its range is no Java 21 either way.
  record.major = major > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
                     ? 0
                     : static_cast<std::int32_t>(major);
  try {
    record.signature = host.signature_status(exe);
  } catch (const StartFailure&) {
    record.signature = std::string(kSignatureInvalid);
  }
  const std::vector<std::string> problems = examination_problems(parsed.version, major, parsed.arch, record.signature);
  record.valid = problems.empty();
  if (problems.empty()) {
    record.message = std::string(kValidatedMessage);
  } else {
    std::string joined;
    for (const auto& problem : problems) {
      if (!joined.empty()) joined += "; ";
      joined += problem;
    }
    record.message = std::move(joined);
  }
  return record;
}

fs::path managed_java_executable(const JavaHost& host) {
  return core::managed_java_dir() / "bin" / base::text_path(host.program_name());
}

std::optional<std::string> read_java_selection() {
  try {
    // One path: a file that is no regular one of a bounded size reads as no selection.
    const std::string text = platform::read_regular_file(core::java_selection_path(), std::uint64_t{1} << 20);
    auto selection = records::from_json_text<records::DesktopJavaSelectionFile>(text);
    auto it = selection.find("selected_path");
    if (it == selection.end()) return std::nullopt;
    return std::move(it->second);
  } catch (const base::Failure&) {
    return std::nullopt;
  }
}

void write_java_selection(const fs::path& exe) {
  const fs::path file = core::java_selection_path();
  platform::create_folders(file.parent_path());
  const records::DesktopJavaSelectionFile selection{{"selected_path", base::path_text(exe)}};
  platform::replace_file(file, records::to_pretty_json(selection));
}

DesktopJavaStatus resolve_java_status(const JavaHost& host) {
  DesktopJavaStatus status;
  status.managedRuntimeDir = base::path_text(core::managed_java_dir());
  status.buildCacheDir = base::path_text(core::build_cache_dir());
  const fs::path managed = managed_java_executable(host);
  status.selectedPath = read_java_selection();

  // Exact text comparison: two spellings of one file are examined twice.
  std::set<std::string> seen;
  auto examine = [&](const fs::path& exe, std::string_view source) {
    if (!seen.insert(base::path_text(exe)).second) return;
    status.detected.push_back(validate_java_executable(exe, source, host));
  };
  if (status.selectedPath) examine(java_executable_path(*status.selectedPath, host.program_name()), "manual");
  if (platform::metadata_readable(managed)) examine(managed, "managed");
  for (const fs::path& candidate : host.system_candidates()) examine(candidate, "system");

  for (std::string_view source : {"manual", "managed", "system"}) {
    if (const auto* record = first_valid(status.detected, source)) {
      status.inUse = *record;
      break;
    }
  }
  if (status.inUse) {
    status.status = "ready";
    status.message = std::string(kStatusReadyMessage);
  } else if (status.detected.empty()) {
    status.status = "missing";
    status.message = std::string(kStatusMissingMessage);
  } else {
    status.status = "invalid";
    const auto& first = status.detected.front();
    std::string problems = first.message.value_or(std::string(kManualInvalidMessage));
    if (!problems.empty() && problems.back() == '.') problems.pop_back();
    status.message = std::string(kStatusInvalidPrefix) + first.path + "): " + problems + ".";
  }
  return status;
}

DesktopJavaStatus resolve_java_status() { return resolve_java_status(*make_this_host()); }

DesktopJavaStatus java_status() { return resolve_java_status(); }

DesktopJavaStatus java_select(const std::string& path, const JavaHost& host) {
  const fs::path exe = java_executable_path(path, host.program_name());
  const DesktopJavaInstallation record = validate_java_executable(exe, "manual", host);
  if (!record.valid) throw base::Failure(record.message.value_or(std::string(kManualInvalidMessage)));
  write_java_selection(exe);
  return resolve_java_status(host);
}

DesktopJavaStatus java_select(const std::string& path) { return java_select(path, *make_this_host()); }

}  // namespace velkor::java_runtime
