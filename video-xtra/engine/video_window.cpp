// VideoPlayer: the renderer window on the stage and the point window that forwards the mouse.
#include "video_player.h"

#include <cstring>

HWND mouseTargetWindow = nullptr;

namespace {

constexpr char kPointClassName[] = "CKXChildWindow";
constexpr char kPointWindowTitle[] = "KXWinPoint";
constexpr char kRendererWindowTitle[] = "ActiveMovie Window";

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

void VideoPlayer::AttachHost(HWND host) {
  hostWindow = host;
  moduleInstance = GetModuleHandleA(nullptr);
}

void VideoPlayer::AdoptRendererWindow() {
  mouseTargetWindow = hostWindow;
  if (videoWindow) {
    videoWindow->put_Owner(reinterpret_cast<OAHWND>(hostWindow));
    videoWindow->put_WindowStyle(WS_CHILD);
  }
  EnumChildWindows(hostWindow, FindRendererWindowProc, reinterpret_cast<LPARAM>(this));
  // The renderer paints its own background; the class brush would flash over the video.
  if (rendererWindow) SetClassLongA(rendererWindow, GCL_HBRBACKGROUND, 0);
  SetWindowRect(windowRect.left, windowRect.top, windowRect.right, windowRect.bottom);
}

BOOL CALLBACK VideoPlayer::FindRendererWindowProc(HWND window, LPARAM player) {
  char title[32] = {};
  GetWindowTextA(window, title, sizeof title);
  if (lstrcmpiA(title, kRendererWindowTitle) != 0) return TRUE;
  reinterpret_cast<VideoPlayer*>(player)->rendererWindow = window;
  return FALSE;
}

void VideoPlayer::EnsurePointWindow() {
  if (classAtom == 0) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = PointWindowProc;
    windowClass.hInstance = moduleInstance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kPointClassName;
    // 0 when another player registered it already: that registration serves this one too.
    classAtom = RegisterClassA(&windowClass) & 0xFFFF;
  }
  RECT hostRect = {0, 0, 0, 0};
  GetWindowRect(hostWindow, &hostRect);
  if (!pointWindow) {
    pointWindow = CreateWindowExA(WS_EX_TOPMOST, kPointClassName, kPointWindowTitle,
                                  WS_POPUP | WS_VISIBLE, hostRect.left, hostRect.top, 1, 1,
                                  hostWindow, nullptr, moduleInstance, nullptr);
  }
  if (wantEvent && videoWindow)
    videoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(pointWindow));
}

LRESULT CALLBACK VideoPlayer::PointWindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (!IsForwardedMouseMessage(message) || !mouseTargetWindow)
    return DefWindowProcA(window, message, wParam, lParam);
  // Signed: a captured pointer left or above the video gives negative coordinates.
  POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window, &point);
  ScreenToClient(mouseTargetWindow, &point);
  SendMessageA(mouseTargetWindow, message, wParam, MAKELPARAM(point.x, point.y));
  return 0;
}

void VideoPlayer::SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (videoWindow) videoWindow->SetWindowPosition(left, top, right - left, bottom - top);
  windowRect = {left, top, right, bottom};
  ShowPointWindow(visible);
}

void VideoPlayer::SetDestinationRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (basicVideo) basicVideo->SetDestinationPosition(left, top, right - left, bottom - top);
}

void VideoPlayer::SetSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (basicVideo) basicVideo->SetSourcePosition(left, top, right - left, bottom - top);
}

void VideoPlayer::SetVisible(int32_t show) {
  if (show) {
    ShowPointWindow(1);
    if (videoWindow) {
      videoWindow->put_AutoShow(OATRUE);
      videoWindow->put_Visible(OATRUE);
    }
    visible = 1;
  } else {
    if (videoWindow) {
      videoWindow->put_AutoShow(OAFALSE);
      videoWindow->put_Visible(OAFALSE);
    }
    ShowPointWindow(0);
    visible = 0;
  }
}

void VideoPlayer::ShowPointWindow(int32_t show) {
  if (!pointWindow) return;
  if (!show) {
    ShowWindow(pointWindow, SW_HIDE);
    return;
  }
  RECT rendererRect;
  if (!rendererWindow || !GetWindowRect(rendererWindow, &rendererRect)) {
    // No renderer window (a medium without video): where the video would sit.
    POINT corner = {windowRect.left, windowRect.top};
    ClientToScreen(hostWindow, &corner);
    rendererRect.left = corner.x;
    rendererRect.top = corner.y;
  }
  SetWindowPos(pointWindow, HWND_TOPMOST, rendererRect.left, rendererRect.top, 1, 1,
               SWP_SHOWWINDOW);
}
