// VideoPlayer: the renderer window on the stage, and where its point window goes.
#include "video_player.h"

#include <cstring>
#include <utility>

#include "window_extent.h"

namespace kx::engine {

namespace {

constexpr char kRendererWindowTitle[] = "ActiveMovie Window";

// Without a stage window (none attached, or destroyed under the player) the renderer window
// would open as a top-level window of its own, outside the title's stage: it stays hidden.
bool IsStage(HWND window) { return window && IsWindow(window); }

}  // namespace

void VideoPlayer::AttachHost(void* host) {
  hostWindow_ = static_cast<HWND>(host);
  moduleInstance_ = GetModuleHandleA(nullptr);
}

// A stage destroyed under the player is none: the next file asks the host for its stage.
bool VideoPlayer::hasHostWindow() const { return IsStage(hostWindow_); }

void VideoPlayer::AdoptRendererWindow() {
  if (!IsStage(hostWindow_)) {
    // Nothing to be a child of, and nothing to search: a search from no window would walk
    // the desktop's windows and could take another program's renderer for this one's. With
    // no point window of its own, this player leaves the mouse target to the others.
    if (videoWindow_) {
      videoWindow_->put_AutoShow(OAFALSE);
      videoWindow_->put_Visible(OAFALSE);
    }
    SetWindowRect(windowRect_.left, windowRect_.top, windowRect_.right, windowRect_.bottom);
    return;
  }
  mouseTargetWindow = hostWindow_;
  if (videoWindow_) {
    videoWindow_->put_Owner(reinterpret_cast<OAHWND>(hostWindow_));
    videoWindow_->put_WindowStyle(WS_CHILD);
  }
  EnumChildWindows(hostWindow_, FindRendererWindowProc, reinterpret_cast<LPARAM>(this));
  // The renderer paints its own background; the class brush would flash over the video.
  if (rendererWindow_) SetClassLongA(rendererWindow_, GCL_HBRBACKGROUND, 0);
  SetWindowRect(windowRect_.left, windowRect_.top, windowRect_.right, windowRect_.bottom);
}

BOOL CALLBACK VideoPlayer::FindRendererWindowProc(HWND window, LPARAM player) {
  char title[32] = {};
  GetWindowTextA(window, title, sizeof title);
  if (lstrcmpiA(title, kRendererWindowTitle) != 0) return TRUE;
  reinterpret_cast<VideoPlayer*>(player)->rendererWindow_ = window;
  return FALSE;
}

void VideoPlayer::EnsurePointWindow() {
  // A point window without a stage would be a pixel on the desktop with no one to forward to.
  if (!IsStage(hostWindow_)) return;
  if (classAtom_ == 0) classAtom_ = RegisterPointWindowClass(moduleInstance_);
  if (!pointWindow_ || !IsWindow(pointWindow_))  // gone with the stage that owned it
    pointWindow_ = CreatePointWindow(hostWindow_, moduleInstance_);
  if (settings.wantEvent && videoWindow_)
    videoWindow_->put_MessageDrain(reinterpret_cast<OAHWND>(pointWindow_));
}

// Scripts give the edges unchecked: a width of extreme edges is kept within range.
void VideoPlayer::SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (videoWindow_)
    videoWindow_->SetWindowPosition(left, top, Extent(left, right), Extent(top, bottom));
  windowRect_ = {left, top, right, bottom};
  ShowPointWindow(visible_);
}

void VideoPlayer::SetDestinationRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (basicVideo_)
    basicVideo_->SetDestinationPosition(left, top, Extent(left, right), Extent(top, bottom));
}

void VideoPlayer::SetSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (basicVideo_)
    basicVideo_->SetSourcePosition(left, top, Extent(left, right), Extent(top, bottom));
}

void VideoPlayer::SetVisible(int32_t show) {
  if (show) {
    ShowPointWindow(1);
    if (videoWindow_ && IsStage(hostWindow_)) {
      videoWindow_->put_AutoShow(OATRUE);
      videoWindow_->put_Visible(OATRUE);
    }
    visible_ = 1;
  } else {
    if (videoWindow_) {
      videoWindow_->put_AutoShow(OAFALSE);
      videoWindow_->put_Visible(OAFALSE);
    }
    ShowPointWindow(0);
    visible_ = 0;
  }
}

void VideoPlayer::ShowPointWindow(int32_t show) {
  if (!pointWindow_) return;
  if (!show) {
    PlacePointWindow(pointWindow_, false, {0, 0});
    return;
  }
  RECT rendererRect;
  POINT corner;
  if (rendererWindow_ && GetWindowRect(rendererWindow_, &rendererRect)) {
    corner = {rendererRect.left, rendererRect.top};
  } else {
    // No renderer window (a medium without video): where the video would sit.
    corner = {windowRect_.left, windowRect_.top};
    ClientToScreen(hostWindow_, &corner);
  }
  PlacePointWindow(pointWindow_, true, corner);
}

void VideoPlayer::HoldShownPicture() {
  heldPicture_.reset();
  if (!rendererWindow_ || !visible_ || !IsWindowVisible(rendererWindow_) || !basicVideo_) return;
  RECT client;
  if (!GetClientRect(rendererWindow_, &client)) return;
  const LONG width = client.right - client.left, height = client.bottom - client.top;
  if (width <= 0 || height <= 0 || width > 0x4000 || height > 0x4000) return;
  // Only the whole frame over the whole window is the picture a capture of the frame gives.
  long left = 0, top = 0, across = 0, down = 0;
  if (FAILED(basicVideo_->GetSourcePosition(&left, &top, &across, &down)) || left != 0 ||
      top != 0 || across != nativeWidth_ || down != nativeHeight_)
    return;
  if (FAILED(basicVideo_->GetDestinationPosition(&left, &top, &across, &down)) || left != 0 ||
      top != 0 || across != width || down != height)
    return;

  win::WindowDC window(rendererWindow_);
  if (!window) return;
  win::MemoryDC memory(window.get());
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win::UniqueBitmap bitmap(
      memory ? CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr);
  if (!bitmap || !bits) return;
  {
    win::SelectedObject selected(memory.get(), bitmap.get());
    if (!BitBlt(memory.get(), 0, 0, width, height, window.get(), 0, 0, SRCCOPY)) return;
  }
  GdiFlush();
  const SIZE_T pixels = SIZE_T{4} * width * height;
  win::UniqueGlobal block(GlobalAlloc(GMEM_FIXED, sizeof(BITMAPINFOHEADER) + pixels));
  if (!block) return;
  auto* bytes = static_cast<uint8_t*>(block.get());
  std::memcpy(bytes, &info.bmiHeader, sizeof(BITMAPINFOHEADER));
  std::memcpy(bytes + sizeof(BITMAPINFOHEADER), bits, pixels);
  heldPicture_ = std::move(block);
}

}  // namespace kx::engine
