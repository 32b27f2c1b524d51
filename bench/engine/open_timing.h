#pragma once
// Shared by the two Open benchmarks: a stage window, a clock and the median.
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

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline HWND CreateBenchStage() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "KxBenchStage";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "KxBenchStage", "Stage", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                         0, 640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

inline void PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}
