// VideoPlayer: construction, teardown and Open.
#include "video_player.h"

#include <cstring>
#include <new>

#include "dshow_ids.h"
#include "graph_parts.h"
#include "product_table.h"

namespace kx::engine {

VideoPlayer::VideoPlayer(ComFactory& factory) : comFactory_(factory) {
  CoInitialize(nullptr);
  productTable_ = new (std::nothrow) int32_t[kProductTableEntries];
  if (productTable_) FillProductTable(productTable_);
  settings.path[0] = '\0';
}

VideoPlayer::~VideoPlayer() {
  delete[] productTable_;
  productTable_ = nullptr;
  Close();
  CoUninitialize();
}

int32_t VideoPlayer::Close() {
  if (mediaControl_) mediaControl_->Stop();
  ReleaseGraph();
  if (pointWindow_) {
    DestroyWindow(pointWindow_);
    pointWindow_ = nullptr;
  }
  UnregisterPointWindowClass(moduleInstance_);
  classAtom_ = 0;
  return 0;
}

void VideoPlayer::ReleaseGraph() {
  // No passing seek outlives its graph.
  if (pointWindow_) KillTimer(pointWindow_, reinterpret_cast<UINT_PTR>(this));
  // Also without a video window: no state but Uninitialized may outlive the graph.
  state_ = Uninitialized;
  duration_ = 0.0;
  timeline_ = Timeline();
  ended_ = false;
  cueTarget_ = 0.0;
  ranAtStart_ = false;
  passingTo_ = -1.0;
  latestShown_ = -1.0;
  pauseSettling_ = false;
  heldPicture_.reset();
  nativeWidth_ = 0;
  nativeHeight_ = 0;
  graph_.Release();
}

void VideoPlayer::Open(const char* name) {
  char* const path = settings.path;
  if (name != path) {
    // At most 259 bytes and the terminator: the name must fit the wide buffer as well.
    std::size_t length = name ? strnlen(name, sizeof settings.path - 1) : 0;
    std::memmove(path, name ? name : "", length);
    path[length] = '\0';
  }
  wchar_t wideName[kPathLimit];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wideName, kPathLimit) == 0) wideName[0] = L'\0';

  ReleaseGraph();

  // A refused interface stays empty; every later use of it is skipped.
  lastResult_ = graph_.Create(comFactory_);
  if (!graphBuilder_) return;

  // A missing decoder is not an error.
  for (const FilterRow& row : kDecoders)
    lastResult_ = AddFilterRow(comFactory_, graphBuilder_.get(), row);
  // Offered the video before any renderer RenderFile would pick: the basic renderer paints as a
  // child of the stage, where a mixing renderer may paint nothing. Without it RenderFile picks.
  win::ComPtr<IBaseFilter> renderer;
  lastResult_ = AddFilterRow(comFactory_, graphBuilder_.get(), kVideoRenderer, &renderer);

  lastResult_ = graphBuilder_->RenderFile(wideName, nullptr);
  if (FAILED(lastResult_)) {
    renderer.reset();
    ReleaseGraph();
    return;
  }
  // Left unconnected (a medium without video), it would still answer the graph's window and size
  // requests, and an unconnected renderer may never answer a size read.
  if (renderer && !AnyPinConnected(renderer.get())) graphBuilder_->RemoveFilter(renderer.get());
  renderer.reset();
  // Before the first pause, which fixes where the splitter ends the stream.
  const bool toLastFrame = LetPlayToLastFrame(graphBuilder_.get());

  AdoptRendererWindow();
  if (basicVideo_) {
    long width = 0, height = 0;
    if (SUCCEEDED(basicVideo_->get_VideoWidth(&width))) nativeWidth_ = width;
    if (SUCCEEDED(basicVideo_->get_VideoHeight(&height))) nativeHeight_ = height;
  }
  volume_ = GetVolume();
  GetDuration();
  ReadFirstStamp(toLastFrame);
  if (settings.startPosition != 0.0) {
    SetPosition(settings.startPosition);
    settings.startPosition = 0.0;
  }
  EnsurePointWindow();
  state_ = Stopped;
  if (settings.pausedAtStart) {
    SetVisible(visible_);
  } else {
    rate_ = 1.0;
    Play();
  }
}

}  // namespace kx::engine
