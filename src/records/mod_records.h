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

VELKOR_RECORD(ModFilePayload, VELKOR_FIELD(path), VELKOR_FIELD(content))
VELKOR_RECORD(GeneratedModPayload, VELKOR_FIELD(name), VELKOR_FIELD(modid), VELKOR_FIELD(description),
              VELKOR_FIELD(files))

}  // namespace velkor::records
