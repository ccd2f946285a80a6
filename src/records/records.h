#pragma once
// Every record with its JSON forms at once, for the records' own tests, which go over all of them. Code that
// uses some records includes their headers (app_records.h, build_records.h, ...), and codec.h for the
// operations on them.

#include "records/app_records.h"
#include "records/build_records.h"
#include "records/codec.h"
#include "records/java_records.h"
#include "records/json.h"
#include "records/mod_records.h"
#include "records/project_records.h"
#include "records/updater_records.h"
