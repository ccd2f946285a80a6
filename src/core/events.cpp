/*
 * Turns progress records into compact JSON text and passes it to the shell under the matching
 * event name. The public senders differ just in record type and name; one template does the work.
 */
#include "core/events.h"

#include <string>

namespace velkor::events {
namespace {

template <class Payload>
void emit_record(core::AppHandle& app, std::string_view event, const Payload& payload) noexcept {
  std::string text;
  try {
    text = records::to_compact_json(payload);
  } catch (...) {
    // An exception leaving this noexcept function would end the program, so an unwritable payload
    // drops its event.
    return;
  }
  app.emit(event, std::move(text));
}

}  // namespace

void emit_build_progress(core::AppHandle& app, const records::DesktopBuildProgressEvent& event) noexcept {
  emit_record(app, kBuildProgress, event);
}

void emit_test_client_progress(core::AppHandle& app, const records::DesktopTestClientProgressEvent& event) noexcept {
  emit_record(app, kTestClientProgress, event);
}

void emit_java_download_progress(core::AppHandle& app,
                                 const records::DesktopJavaDownloadProgressEvent& event) noexcept {
  emit_record(app, kJavaDownloadProgress, event);
}

}  // namespace velkor::events
