#pragma once
// VideoPlayer: the engine's Player (player_interface.h) over DirectShow.
//
// One player owns at most one DirectShow filter graph, puts DirectShow's renderer window on the
// host's stage window, keeps a one-pixel point window of its own that re-sends mouse messages
// to the stage, and keeps the playback settings. What the host side (asset and sprite) sets is
// the plain struct `settings`; everything else is the player's own, read through accessors and
// changed only by the player's operations.
//
// Threads: every operation runs on the host's thread; nothing is locked.
// Errors: operations report none. The outcome shows in state(), the last DirectShow result in
// lastResult(), and every use of an interface is skipped while it is not held.
#include <windows.h>
#include <objbase.h>
#include <dshow.h>

#include <cstdint>

#include "com_factory.h"
#include "filter_graph.h"
#include "player_interface.h"
#include "point_window.h"
#include "scoped_win.h"
#include "timeline.h"

namespace kx::engine {

class VideoPlayer final : public Player {
public:
  // Calls CoInitialize and builds the product table. The factory creates every DirectShow
  // object of this player (and of its frame capture); it must outlive the player.
  explicit VideoPlayer(ComFactory& factory = SystemComFactory());
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Stops a running graph, releases everything, destroys the point window, unregisters the class;
  // returns 0. Safe to call any number of times.
  int32_t Close() override;
  // Frees the product table, Close, then CoUninitialize matching the constructor.
  ~VideoPlayer() override;

  // The one teardown path of a graph: unowns and hides the renderer window, clears duration and
  // the native size, releases every interface; the state becomes Uninitialized. Windows,
  // rectangle, visibility, rate, volume and settings stay.
  void ReleaseGraph();

  // Builds a fresh graph for an ANSI file name (callers pass settings.path itself, at most
  // kPathLimit - 1 bytes). Ends Stopped (pausedAtStart), Playing, or Uninitialized with nothing
  // held when the medium cannot be rendered.
  void Open(const char* name) override;

  // --- Window hosting -------------------------------------------------------------------------
  // Keeps the stage window (an HWND) and takes the executable's instance for the point-window
  // class.
  void AttachHost(void* host) override;
  bool hasHostWindow() const override;
  // Open's step after RenderFile: renderer window becomes a child of the host at windowRect.
  void AdoptRendererWindow();
  // Open's step after the media settings: class registered, point window created, drain set.
  void EnsurePointWindow();
  // Rectangles are left, top, right, bottom in the host window's client coordinates.
  void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SetDestinationRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SetSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
  void SetVisible(int32_t show) override;
  // Moves or hides the point window without touching visible().
  void ShowPointWindow(int32_t show) override;
  // EnumChildWindows callback; lParam is the VideoPlayer. Returns 1 to go on, 0 to stop.
  static BOOL CALLBACK FindRendererWindowProc(HWND window, LPARAM player);

  // --- Transport and timing (seconds, rate factor, volume level 0..volumeMax) -----------------
  // Plays on from the frame the stage shows, at once.
  void Play() override;
  // Returns at once; the frames still on their way show and the position follows them.
  void Pause() override;
  // Asks DirectShow for a rate and keeps what it accepted.
  void SetRate(double newRate) override;
  // Keeps a rate without asking DirectShow: a script's rate of 0.0 pauses instead.
  void RecordRate(double newRate) override;
  // A seek, to the frame at `seconds`. A graph that is paused or playing is stopped first and
  // brought back to its state afterwards: under Wine a graph with sound, sought while paused or
  // running, never returns from its next Stop (docs/seeking.md).
  void SetPosition(double seconds) override;
  // The time of the frame on the stage where the basic renderer tells it, else the graph's.
  double GetPosition() override;
  double GetDuration() override;
  double GetFrameTime() override;
  void SetVolume(int32_t level) override;
  int32_t GetVolume() override;
  // Drains the event queue without waiting, up to and including one end-of-media event.
  void PollEvents() override;

  // Still image of the frame on the stage: a GMEM_FIXED block holding a 24-bit
  // BITMAPINFOHEADER and its bottom-up pixels, owned by the caller; null when none could be
  // taken. Taken from the player's own renderer where it gives the image (a playing graph is
  // paused for it and runs on), otherwise from a second graph set to GetPosition. Defined by
  // the frame capture.
  HGLOBAL CaptureFrame() override;

  // --- What the player keeps --------------------------------------------------------------------
  HRESULT lastResult() const { return lastResult_; }  // last result Open/Play/Pause/PollEvents kept
  uint32_t state() const override { return state_; }
  double rate() const override { return rate_; }
  int32_t nativeWidth() const override { return nativeWidth_; }
  int32_t nativeHeight() const override { return nativeHeight_; }
  int32_t volume() const { return volume_; }           // cached level; -1 while none is known
  int32_t volumeMax() const { return volumeMax_; }     // top of the level scale, never changed
  double duration() const { return duration_; }        // seconds, cached
  HWND hostWindow() const { return hostWindow_; }      // the stage window, from AttachHost
  HWND rendererWindow() const { return rendererWindow_; }  // "ActiveMovie Window" of an Open
  HWND pointWindow() const { return pointWindow_; }    // lives from the first good Open to Close
  const PlayerRect& windowRect() const override { return windowRect_; }  // host client pixels
  int32_t visible() const override { return visible_; }
  // Entry a*256 + b holds a*b (a, b in 0..255): the frame scaler's products. Null only if its
  // 256 KB could not be allocated, in which case captures give no image.
  const int32_t* productTable() const { return productTable_; }
  uint32_t classAtom() const { return classAtom_; }    // this player's class registration; 0 = none
  HINSTANCE moduleInstance() const { return moduleInstance_; }

private:
  HRESULT lastResult_ = S_OK;
  uint32_t state_ = Uninitialized;
  double rate_ = 0.0;
  int32_t nativeWidth_ = 0;
  int32_t nativeHeight_ = 0;
  int32_t volume_ = -1;
  int32_t volumeMax_ = 255;
  double duration_ = 0.0;
  HWND hostWindow_ = nullptr;
  HWND rendererWindow_ = nullptr;
  HWND pointWindow_ = nullptr;
  PlayerRect windowRect_ = {0, 0, 0, 0};
  int32_t visible_ = 0;
  int32_t* productTable_ = nullptr;  // owned
  uint32_t classAtom_ = 0;           // low 16 bits of RegisterClassA's atom
  HINSTANCE moduleInstance_ = nullptr;
  // The renderer RenderFile picks gave a capture an image the conversion cannot read and the
  // basic renderer gave a good one: later captures ask the basic renderer first. It tells of
  // the platform's renderer, not of one medium, so it outlives the graph: a medium whose video
  // the basic renderer cannot take (or that has none) leaves it unconnected, and the capture
  // then goes on to the renderer RenderFile picks.
  bool captureBasicFirst_ = false;

  // Which frame the stage shows. The basic renderer tells the time stamp of the frame it holds;
  // the timeline maps it to the clip's time. The graph's own reading drifts from the picture
  // under Wine (paused time counted as played, a stream's start stamp, a loop's rewind), so
  // where the two disagree by more than a frame the renderer's frame is the position
  // (docs/seeking.md).
  Timeline timeline_;
  bool ended_ = false;         // paused at the end of the media; a seek or Play clears it
  // Where a stopped graph was sought: the next Play or Pause brings the frame there.
  double cueTarget_ = 0.0;
  // The graph ran at a start time of the player's choosing: the graph's own position then
  // reads no media time (Wine counts it from the clock's origin).
  bool ranAtStart_ = false;
  // A seek still passing the frames before its target (media time); < 0: none. Paused, the
  // pause comes when the renderer holds the target's frame (FollowPassing); playing, it ends
  // there.
  double passingTo_ = -1.0;
  // The media time of the latest frame read on the stage while playing since the last seek
  // (negative: none); the position at the end is no earlier.
  double latestShown_ = -1.0;
  // The picture the renderer window showed when the end came (a packed 32-bit bottom-up DIB):
  // after the end Wine's basic renderer holds no image, though the stage keeps the last frame
  // shown. Kept until the graph moves; empty when the window did not show the whole frame.
  win::UniqueGlobal heldPicture_;
  // PollEvents' step at the end of the media: keeps the renderer window's picture.
  void HoldShownPicture();
  // The basic renderer of this graph, or null (no video, or RenderFile picked another).
  win::ComPtr<IBaseFilter> BasicRenderer();
  // The stamp (seconds) of the frame the basic renderer holds; false when it holds none.
  bool HeldStamp(double* stamp);
  // The media time of the frame the basic renderer holds; false when it holds none it tells.
  bool ShownPosition(double* seconds);
  // Open's step after RenderFile: the renderer shows the first frame once, unseen, to give its
  // stamp; the graph is stopped again. `toLastFrame`: the graph was told to play on to the last
  // frame (LetPlayToLastFrame).
  void ReadFirstStamp(bool toLastFrame);
  // Waits a bounded time for a state change the graph has begun.
  void SettleState();
  // Runs the graph so that the frame stamped `stamp` is due now: the frame on the stage plays
  // on at once, and frames stamped earlier pass at once. Without the graph's clock, a plain Run.
  HRESULT RunAt(double stamp);
  // Runs a paused graph on from the frame its renderer holds.
  HRESULT RunFromHeld();
  // Runs a graph paused for a moment on as if it had not been paused: its stream time goes on
  // from where the pause (read with ClockNow, 0: unknown) stopped it.
  HRESULT ResumeAfter(REFERENCE_TIME pausedAt);
  // The graph's clock now; 0 without one.
  REFERENCE_TIME ClockNow();
  REFERENCE_TIME runStart_ = 0;  // the start time of the last RunAt
  // Paused from running and not read since: the frame on its way may still come, so the next
  // position read lets the pause complete first (one frame time at most).
  bool pauseSettling_ = false;
  // The first read's wait after a pause from running: until the renderer shows the frame that
  // was on its way, one frame time at most.
  void SettlePause();
  // From Stopped: brings the frame at `target` and plays on from it, or holds it (paused).
  // `positioned`: the graph already stands at the target (a stopped seek, or Open).
  void Arrive(double target, bool play, bool positioned);
  // A seek still passing frames to its target: once the renderer holds the target's frame,
  // paused if the player is; waiting at most `waitMs` for it.
  void FollowPassing(DWORD waitMs);
  // Follows a passing seek from the host's message loop (a timer of the point window whose id is
  // the player) until it ends; without a point window, the next read or idle event does.
  void FollowPassingLater();
  static void CALLBACK PassingTimerProc(HWND window, UINT message, UINT_PTR player, DWORD time);

  // The current graph and its interfaces, all from the one filter graph manager; empty when not
  // held. ReleaseGraph takes it down.
  FilterGraph graph_;
  // Its interfaces under the names the player's files use.
  win::ComPtr<IGraphBuilder>& graphBuilder_ = graph_.builder;
  win::ComPtr<IMediaControl>& mediaControl_ = graph_.control;
  win::ComPtr<IMediaPosition>& mediaPosition_ = graph_.position;
  win::ComPtr<IMediaEventEx>& mediaEventEx_ = graph_.events;
  win::ComPtr<IVideoWindow>& videoWindow_ = graph_.window;
  win::ComPtr<IBasicVideo>& basicVideo_ = graph_.video;
  win::ComPtr<IBasicAudio>& basicAudio_ = graph_.audio;

  // Creates every DirectShow object of this player, the capture's second graph included.
  ComFactory& comFactory_;
};

}  // namespace kx::engine
