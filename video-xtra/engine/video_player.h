#pragma once
// VideoPlayer: the playback engine behind one video cast member.
//
// One player owns at most one DirectShow filter graph, puts DirectShow's renderer window on the
// host's stage window, keeps a one-pixel point window of its own that re-sends mouse messages
// to the stage, and keeps the playback settings. The asset and sprite layers read and write
// most fields directly, which is why they are public.
//
// Threads: every operation runs on the host's thread; nothing is locked.
// Errors: operations report none. The outcome shows in `state`, the last DirectShow result in
// `lastResult`, and every use of an interface is skipped while its pointer is null.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include <cstdint>

#include "com_factory.h"

// Module-wide: the window PointWindowProc re-sends mouse messages to. Every Open sets it to that
// player's hostWindow, so with several players the last Open wins.
extern HWND mouseTargetWindow;

class VideoPlayer {
public:
  enum State : uint32_t { Uninitialized = 0, Stopped = 1, Paused = 2, Playing = 3 };

  // Calls CoInitialize and builds productTable. The factory creates every DirectShow object of
  // this player (and of its frame capture); it must outlive the player.
  explicit VideoPlayer(ComFactory& factory = SystemComFactory());
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Virtual table order matters to callers that hold only the table: Close, then the destructor.
  // Stops a running graph, releases everything, destroys the point window, unregisters the class;
  // returns 0. Safe to call any number of times.
  virtual int32_t Close();
  // Frees productTable, Close, then CoUninitialize matching the constructor.
  virtual ~VideoPlayer();

  // The one teardown path of a graph: unowns and hides the renderer window (state becomes
  // Uninitialized when the video window was held), clears duration and the native size and
  // releases every interface. Windows, rectangle, rate, volume, path and settings stay.
  void ReleaseGraph();

  // Builds a fresh graph for an ANSI file name (callers pass `path` itself, at most 259 bytes).
  // Ends Stopped (pausedAtStart), Playing, or Uninitialized with nothing held when the medium
  // cannot be rendered.
  void Open(const char* name);

  // --- Window hosting -------------------------------------------------------------------------
  // Keeps the stage window and takes the executable's instance for the point-window class.
  void AttachHost(HWND host);
  // Open's step after RenderFile: renderer window becomes a child of hostWindow at windowRect.
  void AdoptRendererWindow();
  // Open's step after the media settings: class registered, point window created, drain set.
  void EnsurePointWindow();
  // Rectangles are left, top, right, bottom in hostWindow client coordinates.
  void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetDestinationRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void SetVisible(int32_t show);
  // Moves or hides the point window without touching `visible`.
  void ShowPointWindow(int32_t show);
  static LRESULT CALLBACK PointWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // EnumChildWindows callback; lParam is the VideoPlayer. Returns 1 to go on, 0 to stop.
  static BOOL CALLBACK FindRendererWindowProc(HWND window, LPARAM player);

  // --- Transport and timing (seconds, rate factor, volume level 0..volumeMax) -----------------
  void Play();
  void Pause();
  void SetRate(double newRate);
  void SetPosition(double seconds);
  double GetPosition();
  double GetDuration();
  double GetFrameTime();
  void SetVolume(int32_t level);
  int32_t GetVolume();
  // Drains the event queue without waiting, up to and including one end-of-media event.
  void PollEvents();

  // Still image of the frame at the current position: a GMEM_FIXED block holding a 24-bit
  // BITMAPINFOHEADER and its bottom-up pixels, owned by the caller; null when none could be
  // taken. Defined by the frame capture.
  HGLOBAL CaptureFrame();
  // The capture's bilinear scaler over 24-bit, bottom-up images, every product read from
  // productTable; false when a buffer is missing or the sizes cannot be scaled.
  bool ScaleBilinear24(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                       int32_t sourceRowBytes, uint8_t* dest, int32_t destWidth,
                       int32_t destHeight, int32_t destRowBytes) const;

  // --- Fields, in this order; the host layers use them directly -------------------------------
  HRESULT lastResult = S_OK;            // most recent result that Open/Play/Pause/PollEvents kept
  uint32_t state = Uninitialized;       // a State
  char path[260] = {};                  // ANSI, NUL-terminated, as the host gave it
  double rate = 0.0;                    // what DirectShow accepted at the last SetRate
  int32_t nativeWidth = 0;
  int32_t nativeHeight = 0;
  int32_t volume = -1;                  // cached level; -1 while none is known
  int32_t volumeMax = 255;              // top of the level scale, never changed
  int32_t captureWidth = 0;             // capture size, used while captureSizeSet
  int32_t captureHeight = 0;
  double startPosition = 0.0;           // seconds; the next Open seeks there and clears it
  double duration = 0.0;                // seconds, cached
  int32_t pausedAtStart = 1;            // Open leaves the medium Stopped instead of playing it
  int32_t loop = 0;                     // at the end of the medium, rewind and play on
  int32_t captureSizeSet = 0;           // captures take captureWidth x captureHeight
  HWND hostWindow = nullptr;            // the stage window, from AttachHost
  HWND rendererWindow = nullptr;        // "ActiveMovie Window" found at the last Open
  HWND pointWindow = nullptr;           // lives from the first good Open until Close
  RECT windowRect = {0, 0, 0, 0};       // where the video sits, hostWindow client coordinates
  int32_t visible = 0;                  // changed only by SetVisible
  // Entry a*256 + b holds a*b (a, b in 0..255): the frame scaler's products. Owned; null only if
  // its 256 KB could not be allocated, in which case captures give no image.
  int32_t* productTable = nullptr;
  uint32_t classAtom = 0;               // low 16 bits of this player's class registration; 0 = none
  HINSTANCE moduleInstance = nullptr;   // instance of the point-window class and window
  int32_t wantEvent = 0;                // non-zero at Open: the point window becomes message drain

  // One counted reference each, all from the one filter graph manager; null when not held.
  IGraphBuilder* graphBuilder = nullptr;
  IMediaControl* mediaControl = nullptr;
  IMediaPosition* mediaPosition = nullptr;
  IMediaEventEx* mediaEventEx = nullptr;
  IVideoWindow* videoWindow = nullptr;
  IBasicVideo* basicVideo = nullptr;
  IBasicAudio* basicAudio = nullptr;

  // Creates every DirectShow object of this player, the capture's second graph included.
  ComFactory& comFactory;
};
