#pragma once
// The generated mod and its files.

#include <string>
#include <vector>

#include "records/codec.h"

namespace velkor::records {

struct ModFilePayload {
  std::string path;
  std::string content;
  bool operator==(const ModFilePayload&) const = default;
};

struct GeneratedModPayload {
  std::string name;
  std::string modid;
  std::string description;
  std::vector<ModFilePayload> files;
  bool operator==(const GeneratedModPayload&) const = default;
};

// The mod as read for its outline: its files' contents are checked as they stand and not kept.
struct ModFileOutline {
  std::string path;
  UnkeptString content;
  bool operator==(const ModFileOutline&) const = default;
};

struct GeneratedModOutline {
  std::string name;
  std::string modid;
  std::string description;
  std::vector<ModFileOutline> files;
  bool operator==(const GeneratedModOutline&) const = default;
};

// The mod without its files: what the answers of project_create and project_save carry of the mod that the page
// sent them, which they keep unchanged (the page puts its own files back in; see ui/src/bridge/bridge.ts).
struct GeneratedModHeading {
  std::string name;
  std::string modid;
  std::string description;
  bool operator==(const GeneratedModHeading&) const = default;
};

#define VELKOR_MOD_FILE_FIELDS VELKOR_FIELD(path), VELKOR_FIELD(content)
#define VELKOR_MOD_FIELDS VELKOR_FIELD(name), VELKOR_FIELD(modid), VELKOR_FIELD(description), VELKOR_FIELD(files)
VELKOR_RECORD(ModFilePayload, VELKOR_MOD_FILE_FIELDS)
VELKOR_RECORD(GeneratedModPayload, VELKOR_MOD_FIELDS)
VELKOR_RECORD_NAMED(ModFileOutline, "ModFilePayload", VELKOR_MOD_FILE_FIELDS)
VELKOR_RECORD_NAMED(GeneratedModOutline, "GeneratedModPayload", VELKOR_MOD_FIELDS)
VELKOR_RECORD_NAMED(GeneratedModHeading, "GeneratedModPayload", VELKOR_FIELD(name), VELKOR_FIELD(modid),
                    VELKOR_FIELD(description))

}  // namespace velkor::records
