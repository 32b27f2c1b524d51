#pragma once
// What the Windows tests and benchmarks share: bounded waits, a stage window that keeps the
// mouse messages it receives, a child process that ends with its owner, and screen reads.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scoped_win.h"

namespace kx::testkit {

// Dispatches this thread's messages until `done` holds or `milliseconds` pass; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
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

// Polls `done` every few milliseconds for up to `milliseconds`, without pumping messages
// (for waits on other processes).
inline bool WaitUntil(const std::function<bool()>& done, DWORD milliseconds = 10000) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > milliseconds) return false;
    Sleep(5);
  }
}

// A stand-in for a host's stage: a visible top-level popup window with a grey background
// that records the mouse messages it receives. Destroyed with its owner.
class StageWindow {
 public:
  struct Message {
    UINT message;
    WPARAM wParam;
    int x, y;
  };

  explicit StageWindow(int x = 100, int y = 80, int width = 640, int height = 480) {
    static const ATOM atom = [] {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = Procedure;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
      windowClass.lpszClassName = "KxTestStage";
      return RegisterClassA(&windowClass);
    }();
    (void)atom;
    window_ = CreateWindowExA(0, "KxTestStage", "Stage", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                              x, y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                              this);
    Pump(50);
  }
  ~StageWindow() {
    if (window_) DestroyWindow(window_);
  }
  StageWindow(const StageWindow&) = delete;
  StageWindow& operator=(const StageWindow&) = delete;

  HWND get() const { return window_; }
  std::vector<Message>& received() { return received_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<StageWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
      self->received_.push_back({message, wParam, static_cast<short>(LOWORD(lParam)),
                                 static_cast<short>(HIWORD(lParam))});
    if (self && message == WM_NCDESTROY) self->window_ = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  std::vector<Message> received_;
};

// A process of our own, started from a command line; terminated (by its own handle) and
// waited for when its owner goes, unless it ended before.
class ChildProcess {
 public:
  // `application` may be empty (the command line's first word then names the program).
  ChildProcess(const std::string& application, std::string commandLine,
               const std::string& directory = {})
      : ChildProcess(application, std::move(commandLine), directory, 0) {}
  // With process creation flags: CREATE_SUSPENDED holds it before its first instruction
  // until Resume, so that several can be released together.
  ChildProcess(const std::string& application, std::string commandLine,
               const std::string& directory, DWORD creationFlags) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessA(application.empty() ? nullptr : application.c_str(), &commandLine[0],
                       nullptr, nullptr, FALSE, creationFlags, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &info))
      info_ = win::UniqueProcessInfo(info);
  }
  ~ChildProcess() {
    if (running()) {
      TerminateProcess(info_.process.get(), 99);
      WaitForSingleObject(info_.process.get(), 5000);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return static_cast<bool>(info_.process); }
  void Resume() const { ResumeThread(info_.thread.get()); }
  DWORD pid() const { return info_.processId; }
  DWORD tid() const { return info_.threadId; }
  HANDLE handle() const { return info_.process.get(); }
  bool running() const {
    return started() && WaitForSingleObject(info_.process.get(), 0) == WAIT_TIMEOUT;
  }
  // The exit status, or -1 while it still runs after `milliseconds`.
  long WaitExit(DWORD milliseconds = 10000) const {
    if (!started() || WaitForSingleObject(info_.process.get(), milliseconds) != WAIT_OBJECT_0)
      return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.process.get(), &code);
    return static_cast<long>(code);
  }

 private:
  win::UniqueProcessInfo info_;
};

// What the screen shows inside a rectangle of screen coordinates, as 0x00RRGGBB values, top row
// first. Empty when the screen cannot be read.
inline std::vector<uint32_t> ReadScreen(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  win::WindowDC screen(nullptr);
  win::MemoryDC memory(screen.get());
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win::UniqueBitmap section(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!section || !memory) return pixels;
  {
    win::SelectedObject selected(memory.get(), section.get());
    if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY))
      return pixels;
    GdiFlush();
    const auto* data = static_cast<const uint32_t*>(bits);
    pixels.assign(data, data + static_cast<size_t>(width) * height);
  }
  for (uint32_t& p : pixels) p &= 0x00FFFFFF;
  return pixels;
}

// The screen rectangle of a window's client area.
inline RECT ClientRectOnScreen(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x, origin.y);
  return client;
}

}  // namespace kx::testkit
