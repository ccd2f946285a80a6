#pragma once
// Tests whose subject does not exist on Windows (POSIX permission bits, fork, the Linux stand-ins), or that
// Wine cannot play (symbolic links), say so here, so that the Windows run lists them as skipped, with the
// reason, instead of leaving them out.

#include <gtest/gtest.h>

#ifdef _WIN32
#include "support/wine.h"
#define VELKOR_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << (reason)
#define VELKOR_SKIP_UNDER_WINE(reason) \
  if (velkor::test::running_under_wine()) GTEST_SKIP() << "not under Wine: " << (reason)
#else
#define VELKOR_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#define VELKOR_SKIP_UNDER_WINE(reason) static_cast<void>(0)
#endif
