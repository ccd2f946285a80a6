#pragma once
// The one shared application state, created before the shell and shared by reference count. Each area owns
// its slice; the whole is only assembled here, so that a body sees no more than the slice it takes.

#include "build/build_state.h"
#include "core/auth_state.h"
#include "projects/project_watch.h"
#include "updater/updater_state.h"

namespace velkor {

struct AppState : core::AuthState, build::BuildState, projects::ProjectsState, updater::UpdaterState {};

}  // namespace velkor
