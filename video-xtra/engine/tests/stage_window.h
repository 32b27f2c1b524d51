#pragma once
// A stand-in for the host's stage window: a visible top-level window that keeps the mouse
// messages it receives, and a helper that pumps messages for a bounded time.
#include <windows.h>

#include <vector>

namespace test_stage {

struct Message {
  UINT message;
  WPARAM wParam;
  int x, y;
};

inline std::vector<Message>& Received() {
  static std::vector<Message> received;
  return received;
}

inline LRESULT CALLBACK StageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
    Received().push_back({message, wParam, static_cast<short>(LOWORD(lParam)),
                          static_cast<short>(HIWORD(lParam))});
  return DefWindowProcA(window, message, wParam, lParam);
}

// A 640 x 480 client area at the given screen position.
inline HWND CreateStage(int x = 100, int y = 80) {
  static ATOM atom = [] {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = StageProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = "KxTestStage";
    return RegisterClassA(&windowClass);
  }();
  (void)atom;
  HWND stage = CreateWindowExA(0, "KxTestStage", "Stage", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                               x, y, 640, 480, nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
  Received().clear();
  return stage;
}

// Dispatches messages until `done` holds or `milliseconds` pass; returns `done()`.
template <typename Done>
bool PumpUntil(Done done, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    if (GetTickCount() - start >= milliseconds) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

inline void Pump(DWORD milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

}  // namespace test_stage
