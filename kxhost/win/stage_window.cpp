/*
 * Keeps at most one stage window per object, made on first need, then resized, hidden or destroyed
 * on request. The object's address travels through CreateWindowExA into the window's user data, so
 * the static procedure can reach the object. That link clears window_ when the window dies,
 * however it dies, and the next Show builds a new one.
 */
#include "stage_window.h"

namespace kxhost {

namespace {
const char kStageClass[] = "KXHostStage";
}

StageWindowHost::~StageWindowHost() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK StageWindowHost::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = reinterpret_cast<StageWindowHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // WM_NCCREATE brings the pointer passed to CreateWindowExA. Messages sent earlier find no user
  // data, hence the null test on self below.
  if (message == WM_NCCREATE) {
    self = static_cast<StageWindowHost*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else if (message == WM_CLOSE) {
    ShowWindow(window, SW_HIDE);  // the stage lives as long as the script
    return 0;
  } else if (message == WM_NCDESTROY && self) {
    self->window_ = nullptr;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

bool StageWindowHost::Destroy() {
  return !window_ || DestroyWindow(window_);  // WM_NCDESTROY forgets the handle
}

HWND StageWindowHost::Handle() {
  // A failed Show leaves window_ null, so callers can get null here.
  if (!window_) Show(true, 640, 480);
  return window_;
}

bool StageWindowHost::Show(bool show, int clientWidth, int clientHeight) {
  if (!show) {
    if (window_) ShowWindow(window_, SW_HIDE);
    return true;
  }
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // The size asked for is the client area's. AdjustWindowRect moves the edges outwards: with
  // 8-pixel side borders, 0 to 640 becomes -8 to 648, a width of 656.
  RECT frame = {0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&frame, style, FALSE);
  if (!window_) {
    // A class name can be registered once per process, so the flag is shared by all stage objects.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA windowClass = {};
      windowClass.lpfnWndProc = Procedure;
      windowClass.hInstance = GetModuleHandleA(nullptr);
      windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
      windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
      windowClass.lpszClassName = kStageClass;
      if (!RegisterClassA(&windowClass)) return false;
      registered = true;
    }
    window_ = CreateWindowExA(0, kStageClass, "kxhost stage", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr,
                              nullptr, GetModuleHandleA(nullptr), this);
    if (!window_) return false;
  } else {
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  return true;
}

}  // namespace kxhost
