#pragma once
// What the asset and sprite use of the video engine, and of the system around it.
//
// The asset owns one Player; its sprites borrow it. In the module this is the engine's
// VideoPlayer behind a thin adapter (engine_player.cpp); native tests link a fake. All
// calls come on the host's thread. Rectangles are left, top, right, bottom in the stage
// window's client coordinates; times are seconds; volume levels run 0 to 255.
#include <cstdint>

namespace kx {

struct PlayerRect {
  int32_t left, top, right, bottom;
};

constexpr int32_t kPathLimit = 260;  // bytes of the player's path, terminating zero included

class Player {
 public:
  enum State : uint32_t { Uninitialized = 0, Stopped = 1, Paused = 2, Playing = 3 };

  virtual ~Player() = default;

  // --- What the player keeps, read and set directly.
  virtual uint32_t state() const = 0;
  virtual char* path() = 0;  // kPathLimit bytes, written by the host's text conversion
  virtual double rate() const = 0;
  virtual void RecordRate(double rate) = 0;  // the cached rate alone; DirectShow is not told
  virtual int32_t nativeWidth() const = 0;
  virtual int32_t nativeHeight() const = 0;
  virtual int32_t visible() const = 0;
  virtual PlayerRect windowRect() const = 0;
  virtual bool hasHostWindow() const = 0;
  virtual int32_t pausedAtStart() const = 0;
  virtual void SetPausedAtStart(int32_t value) = 0;
  virtual int32_t loop() const = 0;
  virtual void SetLoop(int32_t value) = 0;
  virtual int32_t wantEvent() const = 0;
  virtual void SetWantEvent(int32_t value) = 0;
  virtual void SetStartPosition(double seconds) = 0;
  // Captures take the capture size while it is set, else the window rectangle's size.
  virtual void SetCaptureSizeSet(int32_t sizeSet) = 0;
  virtual void SetCaptureSize(int32_t width, int32_t height) = 0;

  // --- Operations; none reports an error, the outcome shows in the state.
  virtual void AttachHost(void* stageWindow) = 0;
  virtual void Open(const char* name) = 0;
  virtual void Close() = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void SetRate(double rate) = 0;
  virtual void SetPosition(double seconds) = 0;
  virtual double GetPosition() = 0;
  virtual double GetDuration() = 0;
  virtual double GetFrameTime() = 0;
  virtual void SetVolume(int32_t level) = 0;
  virtual int32_t GetVolume() = 0;
  virtual void SetVisible(int32_t show) = 0;
  virtual void ShowPointWindow(int32_t show) = 0;
  virtual void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void SetDestinationRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void SetSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void PollEvents() = 0;
  // A GMEM_FIXED block with a 24-bit bitmap of the current frame, the caller's; null
  // when no image could be taken.
  virtual void* CaptureFrame() = 0;
};

// A new player with the engine's defaults, or null when it cannot be made.
Player* MakePlayer();

// The system calls of the sprite's events and of a refused screen shot.
void WriteDebugLine(const char* line);     // OutputDebugStringA
void YieldTimeSlice();                     // Sleep(0)
void FreeCapturedFrame(void* block);       // GlobalFree

}  // namespace kx
