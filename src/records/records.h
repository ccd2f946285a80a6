#pragma once
// Every record with its JSON forms, and the four operations:
//   from_json_text<T>(text)   record files, remote answers; throws Failure (json::ParseError) with position
//   from_json_value<T>(value) command payloads; throws Failure without position
//   to_compact_json<T>(v)     answers, events
//   to_pretty_json<T>(v)      record files (no trailing newline)
//   to_json_value<T>(v)

#include "records/app_records.h"
#include "records/build_records.h"
#include "records/codec.h"
#include "records/java_records.h"
#include "records/json.h"
#include "records/mod_records.h"
#include "records/project_records.h"
#include "records/updater_records.h"
