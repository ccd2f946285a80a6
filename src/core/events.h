#pragma once
// The native events that the page listens to, and the wrappers that send the progress events.
// Sending never fails to the caller: a payload that cannot be written or an event the shell refuses is
// dropped without a trace.

#include <string_view>

#include "core/window_port.h"
#include "records/build_records.h"
#include "records/java_records.h"

namespace velkor::events {

inline constexpr std::string_view kBuildProgress = "velkor://build-progress";
inline constexpr std::string_view kTestClientProgress = "velkor://test-client-progress";
inline constexpr std::string_view kJavaDownloadProgress = "velkor://java-download-progress";
inline constexpr std::string_view kOAuthCallback = "velkor://oauth-callback";
inline constexpr std::string_view kDeepLinkNewUrl = "deep-link://new-url";

void emit_build_progress(core::AppHandle& app, const records::DesktopBuildProgressEvent& event) noexcept;
void emit_test_client_progress(core::AppHandle& app, const records::DesktopTestClientProgressEvent& event) noexcept;
void emit_java_download_progress(core::AppHandle& app, const records::DesktopJavaDownloadProgressEvent& event) noexcept;

}  // namespace velkor::events
