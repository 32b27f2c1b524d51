#pragma once
// A player that records what the asset and sprite ask of it, with the engine's defaults
// and a simple model of its states, and the fake system calls of the sprite. What the host
// writes into `settings` is read back from there; operations are logged.
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "system_calls.h"

namespace fakevideo {

using Log = std::vector<std::string>;

class FakePlayer final : public kx::engine::Player {
 public:
  // What the fake answers; tests set them.
  bool openWorks = true;
  bool captureWorks = true;
  double position = 0.0;
  double duration = 10.0;
  double frameTime = 0.04;
  int32_t volumeLevel = -1;
  int32_t width = 320, height = 240;  // the native size an Open finds

  // What it keeps.
  uint32_t stateValue = Uninitialized;
  double rateValue = 0.0;
  int32_t visibleValue = 0;
  kx::PlayerRect rect = {0, 0, 0, 0};
  void* hostWindow = nullptr;
  Log log;  // every operation, in order

  ~FakePlayer() override;

  uint32_t state() const override { return stateValue; }
  double rate() const override { return rateValue; }
  void RecordRate(double r) override { Note("RecordRate", r); rateValue = r; }
  int32_t nativeWidth() const override { return IsOpen() ? width : 0; }
  int32_t nativeHeight() const override { return IsOpen() ? height : 0; }
  int32_t visible() const override { return visibleValue; }
  const kx::PlayerRect& windowRect() const override { return rect; }
  bool hasHostWindow() const override { return hostWindow != nullptr; }

  void AttachHost(void* window) override {
    Note("AttachHost", reinterpret_cast<uintptr_t>(window));
    hostWindow = window;
  }
  void Open(const char* name) override {
    Note("Open", name);
    stateValue = Uninitialized;
    if (!openWorks) return;
    stateValue = Stopped;
    if (!settings.pausedAtStart) {
      rateValue = 1.0;
      stateValue = Playing;
      visibleValue = 1;
    }
  }
  int32_t Close() override {
    Note("Close");
    stateValue = Uninitialized;
    return 0;
  }
  void Play() override {
    Note("Play");
    if (stateValue == Stopped || stateValue == Paused) {
      stateValue = Playing;
      visibleValue = 1;
    }
  }
  void Pause() override {
    Note("Pause");
    if (stateValue == Stopped || stateValue == Playing) stateValue = Paused;
  }
  void SetRate(double r) override { Note("SetRate", r); if (IsOpen()) rateValue = r; }
  void SetPosition(double s) override { Note("SetPosition", s); if (IsOpen()) position = s; }
  double GetPosition() override { return IsOpen() ? position : 0.0; }
  double GetDuration() override { return IsOpen() ? duration : 0.0; }
  double GetFrameTime() override { return IsOpen() ? frameTime : 0.0; }
  void SetVolume(int32_t level) override { Note("SetVolume", level); volumeLevel = level; }
  int32_t GetVolume() override { return volumeLevel; }
  void SetVisible(int32_t show) override { Note("SetVisible", show); visibleValue = show; }
  void ShowPointWindow(int32_t show) override { Note("ShowPointWindow", show); }
  void SetWindowRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    Note("SetWindowRect", l, t, r, b);
    rect = {l, t, r, b};
  }
  void SetDestinationRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    Note("SetDestinationRect", l, t, r, b);
  }
  void SetSourceRect(int32_t l, int32_t t, int32_t r, int32_t b) override {
    Note("SetSourceRect", l, t, r, b);
  }
  void PollEvents() override { Note("PollEvents"); }
  void* CaptureFrame() override;

 private:
  bool IsOpen() const { return stateValue != Uninitialized; }
  template <class... Args>
  void Note(const char* what, Args... args) {
    std::ostringstream line;
    line << what;
    ((line << ' ' << args), ...);
    log.push_back(line.str());
  }
};

// The fake system: players made, frames alive, debugger lines and yields.
struct FakeSystem {
  bool refusePlayer = false;      // MakePlayer gives null
  std::vector<FakePlayer*> players;  // alive, latest last
  std::set<void*> frames;         // captured blocks not freed
  std::vector<void*> freedFrames; // what FreeCapturedFrame was given
  Log debugLines;
  int yields = 0;

  FakePlayer& LastPlayer() { return *players.back(); }
  // A frame block as CaptureFrame makes one; its first words are the size it was made at.
  void* NewFrame(int32_t width, int32_t height);
  void Reset();
};
FakeSystem& System();

}  // namespace fakevideo
