// VideoPlayer: construction, teardown and Open.
#include "video_player.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "dshow_ids.h"
#include "graph_parts.h"
#include "product_table.h"

VideoPlayer::VideoPlayer(ComFactory& factory) : comFactory(factory) {
  CoInitialize(nullptr);
  productTable = new (std::nothrow) int32_t[kProductTableEntries];
  if (productTable) FillProductTable(productTable);
  path[0] = '\0';
}

VideoPlayer::~VideoPlayer() {
  delete[] productTable;
  productTable = nullptr;
  Close();
  CoUninitialize();
}

int32_t VideoPlayer::Close() {
  if (mediaControl) mediaControl->Stop();
  ReleaseGraph();
  if (pointWindow) {
    DestroyWindow(pointWindow);
    pointWindow = nullptr;
  }
  // Fails while another player's point window still uses the class; it then stays registered.
  UnregisterClassA("CKXChildWindow", moduleInstance);
  classAtom = 0;
  return 0;
}

void VideoPlayer::ReleaseGraph() {
  if (videoWindow) {
    // Unown the renderer window before the graph goes, or it outlives its owner's children.
    videoWindow->put_Visible(OAFALSE);
    videoWindow->put_Owner(0);
    ReleaseAndClear(videoWindow);
  }
  // Also without a video window: no state but Uninitialized may outlive the graph.
  state = Uninitialized;
  duration = 0.0;
  nativeWidth = 0;
  nativeHeight = 0;
  ReleaseAndClear(graphBuilder);
  ReleaseAndClear(mediaControl);
  ReleaseAndClear(mediaPosition);
  ReleaseAndClear(mediaEventEx);
  ReleaseAndClear(basicVideo);
  ReleaseAndClear(basicAudio);
}

void VideoPlayer::Open(const char* name) {
  if (name != path) {
    // At most 259 bytes and the terminator: the name must fit the wide buffer as well.
    std::size_t length = name ? strnlen(name, sizeof path - 1) : 0;
    std::memmove(path, name ? name : "", length);
    path[length] = '\0';
  }
  wchar_t wideName[260];
  if (MultiByteToWideChar(CP_ACP, 0, path, -1, wideName, 260) == 0) wideName[0] = L'\0';

  ReleaseGraph();

  void* created = nullptr;
  lastResult = comFactory.CreateInstance(dshow_ids::kClsidFilterGraph, dshow_ids::kIidGraphBuilder,
                                         &created);
  if (FAILED(lastResult) || !created) return;
  graphBuilder = static_cast<IGraphBuilder*>(created);

  // A refused interface stays null; every later use of it is skipped.
  auto query = [this](const GUID& iid, auto*& out) {
    void* p = nullptr;
    if (SUCCEEDED(graphBuilder->QueryInterface(iid, &p)) && p)
      out = static_cast<std::remove_reference_t<decltype(out)>>(p);
  };
  query(dshow_ids::kIidMediaControl, mediaControl);
  query(dshow_ids::kIidMediaPosition, mediaPosition);
  query(dshow_ids::kIidMediaEventEx, mediaEventEx);
  query(dshow_ids::kIidVideoWindow, videoWindow);
  query(dshow_ids::kIidBasicVideo, basicVideo);
  query(dshow_ids::kIidBasicAudio, basicAudio);

  for (const DecoderRow& row : kDecoders) {
    void* filter = nullptr;
    lastResult = comFactory.CreateInstance(*row.clsid, dshow_ids::kIidBaseFilter, &filter);
    if (FAILED(lastResult) || !filter) continue;  // a missing decoder is not an error
    IBaseFilter* decoder = static_cast<IBaseFilter*>(filter);
    lastResult = graphBuilder->AddFilter(decoder, row.name);
    decoder->Release();  // the graph keeps its own reference
  }

  lastResult = graphBuilder->RenderFile(wideName, nullptr);
  if (FAILED(lastResult)) {
    ReleaseGraph();
    return;
  }

  AdoptRendererWindow();
  if (basicVideo) {
    long width = 0, height = 0;
    if (SUCCEEDED(basicVideo->get_VideoWidth(&width))) nativeWidth = width;
    if (SUCCEEDED(basicVideo->get_VideoHeight(&height))) nativeHeight = height;
  }
  volume = GetVolume();
  GetDuration();
  if (startPosition != 0.0) {
    SetPosition(startPosition);
    startPosition = 0.0;
  }
  EnsurePointWindow();
  state = Stopped;
  if (pausedAtStart) {
    SetVisible(visible);
  } else {
    rate = 1.0;
    Play();
  }
}
