// The module's Player: the engine's VideoPlayer, and the system calls of the sprite.
#include <windows.h>

#include <new>

#include "player.h"
#include "video_player.h"

namespace kx {

namespace {

// Adapter that passes each call straight to the engine it holds and keeps no state of its own, so
// the engine's rules on threads and call order hold for its callers too.
class EnginePlayer final : public Player {
 public:
  uint32_t state() const override { return engine_.state(); }
  // The engine's own 260-byte buffer, not a copy. SetFileName writes the name here and hands the
  // same pointer to Open, so Open's source and destination can be one buffer.
  char* path() override { return engine_.settings.path; }
  double rate() const override { return engine_.rate(); }
  void RecordRate(double rate) override { engine_.RecordRate(rate); }
  int32_t nativeWidth() const override { return engine_.nativeWidth(); }
  int32_t nativeHeight() const override { return engine_.nativeHeight(); }
  int32_t visible() const override { return engine_.visible(); }
  PlayerRect windowRect() const override {
    const RECT& r = engine_.windowRect();
    return {r.left, r.top, r.right, r.bottom};
  }
  // SetFileName looks for a stage window only while this is false.
  bool hasHostWindow() const override { return engine_.hostWindow() != nullptr; }
  int32_t pausedAtStart() const override { return engine_.settings.pausedAtStart; }
  void SetPausedAtStart(int32_t value) override { engine_.settings.pausedAtStart = value; }
  int32_t loop() const override { return engine_.settings.loop; }
  void SetLoop(int32_t value) override { engine_.settings.loop = value; }
  int32_t wantEvent() const override { return engine_.settings.wantEvent; }
  void SetWantEvent(int32_t value) override { engine_.settings.wantEvent = value; }
  // Takes effect at the next Open, which seeks there and clears it; a medium already open does not
  // move.
  void SetStartPosition(double seconds) override { engine_.settings.startPosition = seconds; }
  void SetCaptureSizeSet(int32_t sizeSet) override { engine_.settings.captureSizeSet = sizeSet; }
  // The size counts only while captureSizeSet is non-zero, so the two setters may be called in
  // either order.
  void SetCaptureSize(int32_t width, int32_t height) override {
    engine_.settings.captureWidth = width;
    engine_.settings.captureHeight = height;
  }

  // The pointer must be a window handle, since the cast checks nothing.
  void AttachHost(void* stageWindow) override {
    engine_.AttachHost(static_cast<HWND>(stageWindow));
  }
  void Open(const char* name) override { engine_.Open(name); }
  void Close() override { engine_.Close(); }
  void Play() override { engine_.Play(); }
  void Pause() override { engine_.Pause(); }
  void SetRate(double rate) override { engine_.SetRate(rate); }
  void SetPosition(double seconds) override { engine_.SetPosition(seconds); }
  double GetPosition() override { return engine_.GetPosition(); }
  double GetDuration() override { return engine_.GetDuration(); }
  double GetFrameTime() override { return engine_.GetFrameTime(); }
  void SetVolume(int32_t level) override { engine_.SetVolume(level); }
  int32_t GetVolume() override { return engine_.GetVolume(); }
  void SetVisible(int32_t show) override { engine_.SetVisible(show); }
  void ShowPointWindow(int32_t show) override { engine_.ShowPointWindow(show); }
  void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    engine_.SetWindowRect(left, top, right, bottom);
  }
  void SetDestinationRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    engine_.SetDestinationRect(left, top, right, bottom);
  }
  void SetSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override {
    engine_.SetSourceRect(left, top, right, bottom);
  }
  void PollEvents() override { engine_.PollEvents(); }
  // The block is GMEM_FIXED, so the handle is also the address of the bitmap header. The caller
  // owns it and gives it back through FreeCapturedFrame; null means no image.
  void* CaptureFrame() override { return engine_.CaptureFrame(); }

 private:
  // Held by value: destroying the adapter runs the engine's destructor, whose CoUninitialize must
  // run on the thread that constructed it.
  engine::VideoPlayer engine_;
};

}  // namespace

// A failed allocation gives null instead of throwing, which CreateAsset turns into
// kErrOutOfMemory. The caller owns the result; DestroyAsset deletes it.
Player* MakePlayer() { return new (std::nothrow) EnginePlayer(); }

void WriteDebugLine(const char* line) { OutputDebugStringA(line); }
void YieldTimeSlice() { Sleep(0); }
// Matches the GlobalAlloc family the frame comes from; delete or free would not.
void FreeCapturedFrame(void* block) { GlobalFree(block); }

}  // namespace kx
