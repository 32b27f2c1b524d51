/*
 * Gives the benchmarks a millisecond clock, whose readings mean something only as differences, and
 * the middle value of the samples taken with it.
 */
#pragma once
// Shared by the Open benchmarks: a clock and the median.
#include <windows.h>

#include <algorithm>
#include <vector>

inline double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Needs at least one value. An even count averages the middle two: {4, 1, 3, 2} gives 2.5.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
