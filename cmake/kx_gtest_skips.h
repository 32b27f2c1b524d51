// Included first into every test program's sources (cmake/KxTesting.cmake). A case that
// skips has not run, and ctest counts a skip as no failure: so GTEST_SKIP fails the case
// here. The one legitimate skip, a machine without what the case tests (a processor
// without SSSE3), says so with KX_SKIP_WITHOUT and is reported as skipped.
#ifndef KX_GTEST_SKIPS_H
#define KX_GTEST_SKIPS_H

#include <gtest/gtest.h>

#undef GTEST_SKIP
#define GTEST_SKIP() GTEST_FAIL() << "this case skipped, so it did not run: "

#define KX_SKIP_WITHOUT(what) GTEST_SKIP_("this machine has no " what)

#endif
