#pragma once
// The playback engine as its users see it: one Player per video cast member.
//
// VideoPlayer implements it over DirectShow; the Xtra's asset and sprite use it, and their
// native tests put a fake in its place. Plain C++ with fixed-width types, so that what uses
// it builds without a Windows header. The engine knows no sprite and no script: units are
// the platform's (seconds, a rate factor, volume levels 0 to 255, pixels of the stage
// window's client area, rectangles as left, top, right, bottom).
//
// Threads: every call comes on the host's thread; nothing is locked.
// Errors: no operation reports one; the outcome shows in state() and in what reads back.
#include <cstdint>

namespace kx::engine {

constexpr int32_t kPathLimit = 260;  // bytes of a medium's file name, terminating zero included

struct PlayerRect {
  int32_t left, top, right, bottom;
};

// What the player's user writes before the player reads it. Plain data: the player reads each
// field at the operation its comment names and, apart from Open's path and start position,
// never writes them.
struct PlayerSettings {
  char path[kPathLimit] = {};   // ANSI, NUL-terminated file name as the host gave it; Open
                                // copies its argument here
  double startPosition = 0.0;   // seconds; the next Open seeks there and clears it (0.0 = none)
  int32_t captureWidth = 0;     // size of CaptureFrame's image while captureSizeSet
  int32_t captureHeight = 0;
  int32_t pausedAtStart = 1;    // Open leaves the medium Stopped instead of playing it
  int32_t loop = 0;             // at the end of the medium, rewind and play on
  int32_t captureSizeSet = 0;   // captures take captureWidth x captureHeight, else windowRect's
  int32_t wantEvent = 0;        // non-zero at Open: the point window becomes the message drain
};

class Player {
 public:
  enum State : uint32_t { Uninitialized = 0, Stopped = 1, Paused = 2, Playing = 3 };

  virtual ~Player() = default;

  // Written by the user at any time, read by the player as each field says.
  PlayerSettings settings;

  // --- What the player keeps.
  virtual uint32_t state() const = 0;  // a State
  virtual double rate() const = 0;     // what the platform accepted, or RecordRate's
  virtual int32_t nativeWidth() const = 0;   // the medium's video size; 0 while none is open
  virtual int32_t nativeHeight() const = 0;
  virtual int32_t visible() const = 0;       // changed only by SetVisible
  virtual const PlayerRect& windowRect() const = 0;  // lives as long as the player
  // A stage window is attached and still exists (one destroyed under the player is none).
  virtual bool hasHostWindow() const = 0;

  // --- Operations.
  // The stage window (an HWND) the video becomes a child of; null for none. Not owned.
  virtual void AttachHost(void* stageWindow) = 0;
  // A fresh graph for an ANSI file name of at most kPathLimit - 1 bytes (settings.path
  // itself may be passed). Ends Stopped (settings.pausedAtStart), Playing, or Uninitialized
  // when the medium cannot be played.
  virtual void Open(const char* name) = 0;
  // Stops and releases everything the player holds but its settings; returns 0. Safe to call
  // any number of times.
  virtual int32_t Close() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void SetRate(double rate) = 0;     // asks the platform; keeps what it accepted
  virtual void RecordRate(double rate) = 0;  // keeps a rate without asking the platform
  virtual void SetPosition(double seconds) = 0;
  virtual double GetPosition() = 0;  // the time of the frame on the stage
  virtual double GetDuration() = 0;
  virtual double GetFrameTime() = 0;  // seconds a frame; 0 when unknown
  virtual void SetVolume(int32_t level) = 0;
  virtual int32_t GetVolume() = 0;  // -1 while none is known
  virtual void SetVisible(int32_t show) = 0;
  virtual void ShowPointWindow(int32_t show) = 0;  // moves or hides it; visible() stays
  virtual void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void SetDestinationRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void SetSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  // Drains the platform's events without waiting, up to and including one end of the medium.
  virtual void PollEvents() = 0;
  // The frame on the stage as a GMEM_FIXED block holding a 24-bit BITMAPINFOHEADER and its
  // bottom-up pixels, owned by the caller (GlobalFree); null when no image could be taken.
  virtual void* CaptureFrame() = 0;
};

}  // namespace kx::engine
