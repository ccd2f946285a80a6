#pragma once
// The pure rules of examining a Java runtime: reading its version and architecture from the output of
// `java -XshowSettings:properties -version`, the major version, the x64 test, the problems that make it
// unusable, and turning what a user typed into the path of the program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::java_runtime {

/// The value used for a version or an architecture that the output does not hold.
inline constexpr std::string_view kUnknown = "desconhecida";

struct VersionOutput {
  std::string version;  // the `java.version` property, else the quoted banner version, else kUnknown
  std::string arch;     // the `os.arch` property, else kUnknown
};

/// Reads the property listing (and, failing that, the banner line) of the examination's output.
VersionOutput parse_java_version_output(std::string_view output);

/// The major version: the digits after "1." in the old numbering (1.8.0_392 gives 8), else the leading
/// digits (21.0.5 gives 21); 0 when there are none or they overflow 32 bits.
std::uint32_t java_major_version(std::string_view version);

/// True when the ASCII-lower-cased architecture holds "x86_64", "amd64" or "x64".
bool is_x64_arch(std::string_view arch);

/// The reasons, in order, why a runtime cannot build: version, architecture, then signature. `signature`
/// is "valid", "invalid" or "not_applicable" (a system without signed executables); only "invalid" is a
/// problem.
std::vector<std::string> examination_problems(std::string_view version, std::uint32_t major, std::string_view arch,
                                              std::string_view signature);

/// What the user typed (trimmed) as the runtime's program path: unchanged when its last component is
/// `program_name` (ASCII case ignored), otherwise joined with "bin" and `program_name`, so a Java home
/// folder, a bin folder or an empty text all name the program inside.
std::filesystem::path java_executable_path(std::string_view input, std::string_view program_name);

/// The folder two levels above the program (the one holding "bin"); empty when the path has none.
std::filesystem::path java_home_of(const std::filesystem::path& exe);

}  // namespace velkor::java_runtime
