// libFuzzer target for the JSON text reader. Every accepted input must write back to text that reads
// again to the same value, in both layouts; a record read from the text must survive the same trip.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/codec.h"
#include "records/java_records.h"
#include "records/project_records.h"

namespace {

[[noreturn]] void mismatch(const char* what, std::string_view text) {
  std::fprintf(stderr, "round trip mismatch (%s) for %zu bytes\n", what, text.size());
  std::abort();
}

template <class T>
void record_trip(std::string_view text) {
  using namespace velkor::records;
  T first;
  try {
    first = from_json_text<T>(text);
  } catch (const velkor::base::Failure&) {
    return;
  }
  if (!(from_json_text<T>(to_compact_json(first)) == first)) mismatch("record compact", text);
  if (!(from_json_text<T>(to_pretty_json(first)) == first)) mismatch("record pretty", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace json = velkor::json;
  json::Value v;
  bool accepted = true;
  try {
    v = json::parse(text);
  } catch (const json::ParseError& e) {
    const std::string_view what = e.what();
    if (what.find(" at line ") == std::string_view::npos) mismatch("failure without position", text);
    accepted = false;
  }
  if (accepted) {
    const std::string compact = json::to_compact(v);
    if (!(json::parse(compact) == v)) mismatch("compact", text);
    if (!(json::parse(json::to_pretty(v)) == v)) mismatch("pretty", text);
  }
  record_trip<velkor::records::DesktopLocalProjectManifest>(text);
  record_trip<velkor::records::DesktopJavaDownloadProgressEvent>(text);
  record_trip<velkor::records::DesktopJavaSelectionFile>(text);
  return 0;
}
