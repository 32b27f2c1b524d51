// The point window's class, placement and mouse forwarding.
#include "point_window.h"

namespace kx::engine {

// While null, PointWindowProc leaves every message to DefWindowProcA.
HWND mouseTargetWindow = nullptr;

namespace {

constexpr char kPointWindowTitle[] = "KXWinPoint";

bool IsForwardedMouseMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return true;
    default:  // double clicks, middle button, wheel and keys stay with the point window
      return false;
  }
}

}  // namespace

uint32_t RegisterPointWindowClass(HINSTANCE instance) {
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = PointWindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kPointWindowClass;
  return RegisterClassA(&windowClass) & 0xFFFF;
}

void UnregisterPointWindowClass(HINSTANCE instance) {
  UnregisterClassA(kPointWindowClass, instance);
}

HWND CreatePointWindow(HWND stage, HINSTANCE instance) {
  // Stays zero if GetWindowRect fails, which puts the window at the screen's origin.
  RECT stageRect = {0, 0, 0, 0};
  GetWindowRect(stage, &stageRect);
  // With WS_POPUP the stage becomes the owner, not the parent, so the position is in screen
  // coordinates, as GetWindowRect gives it.
  return CreateWindowExA(WS_EX_TOPMOST, kPointWindowClass, kPointWindowTitle,
                         WS_POPUP | WS_VISIBLE, stageRect.left, stageRect.top, 1, 1, stage,
                         nullptr, instance, nullptr);
}

void PlacePointWindow(HWND window, bool show, POINT screen) {
  if (!show) {
    ShowWindow(window, SW_HIDE);
    return;
  }
  SetWindowPos(window, HWND_TOPMOST, screen.x, screen.y, 1, 1, SWP_SHOWWINDOW);
}

LRESULT CALLBACK PointWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsForwardedMouseMessage(message) || !mouseTargetWindow)
    return DefWindowProcA(window, message, wParam, lParam);
  // Signed: a captured pointer left or above the video gives negative coordinates.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  // Through screen coordinates, as the two windows have different origins: client (-3, 5) in a
  // window at screen (100, 200) is (97, 205), and (37, 55) in a target whose client area starts at
  // (60, 150).
  ClientToScreen(window, &point);
  ScreenToClient(mouseTargetWindow, &point);
  // MAKELPARAM keeps the low 16 bits of each coordinate, so -3 travels as 0xFFFD and the receiver
  // has to read it as signed again. SendMessageA returns only once the target has handled the
  // message.
  SendMessageA(mouseTargetWindow, message, wParam, MAKELPARAM(point.x, point.y));
  return 0;
}

}  // namespace kx::engine
