#pragma once
// The Gradle wrapper template (resources/template-gradle), compiled into the program so that a build
// workspace can be given the wrapper without depending on the page's assets.

#include <span>
#include <string_view>

namespace velkor::build {

struct TemplateFile {
  std::string_view name;   // at the template's top level: "gradlew", "gradlew.bat", "gradle-wrapper.jar"
  std::string_view bytes;  // as shipped
  bool executable;         // written with the owner's execute permission
};

/// The template's three files, in the order above.
std::span<const TemplateFile> gradle_wrapper_template() noexcept;

}  // namespace velkor::build
