#pragma once
// Forwarder kept for callers not yet moved: the UTF-8 routines live in base/utf8.h.
#include "base/utf8.h"

namespace velkor::platform {
using base::trim_white_space;
}  // namespace velkor::platform
