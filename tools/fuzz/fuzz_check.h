// The fuzz targets' check: a failed one names itself and ends the process the way
// libFuzzer and the replay driver report a finding (abort).
#ifndef KX_TOOLS_FUZZ_FUZZ_CHECK_H
#define KX_TOOLS_FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                          \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::fflush(stderr);                                                             \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

#endif
