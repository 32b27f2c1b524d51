// The native side of system_calls.h: fake players and a fake system, as fake_player.h declares.
#include <algorithm>
#include <cstdlib>

#include "fake_player.h"

namespace fakevideo {

// One static FakeSystem stands behind the player factory and the sprite's system calls, and the
// tests read it to see what was called and what is still alive. A player joins its list in
// MakePlayer and leaves in its destructor; a frame joins the set in NewFrame and leaves when it is
// freed.
FakeSystem& System() {
  static FakeSystem system;
  return system;
}

void* FakeSystem::NewFrame(int32_t width, int32_t height) {
  auto* block = static_cast<int32_t*>(std::malloc(2 * sizeof(int32_t)));
  block[0] = width;
  block[1] = height;
  frames.insert(block);
  return block;
}

void FakeSystem::Reset() {
  // The frames go first, because the assignment below empties the set that knows them.
  for (void* frame : frames) std::free(frame);
  *this = FakeSystem();
}

FakePlayer::~FakePlayer() {
  auto& players = System().players;
  players.erase(std::remove(players.begin(), players.end(), this), players.end());
}

void* FakePlayer::CaptureFrame() {
  // With a size set to 80 x 60 the frame is 80 x 60; otherwise a window of 0, 0, 320, 240 gives
  // 320 x 240.
  bool sized = settings.captureSizeSet != 0;
  int32_t w = sized ? settings.captureWidth : rect.right - rect.left;
  int32_t h = sized ? settings.captureHeight : rect.bottom - rect.top;
  Note("CaptureFrame", w, h);
  return captureWorks ? System().NewFrame(w, h) : nullptr;
}

}  // namespace fakevideo

namespace kx {

Player* MakePlayer() {
  fakevideo::FakeSystem& system = fakevideo::System();
  if (system.refusePlayer) return nullptr;
  auto* player = new fakevideo::FakePlayer();
  system.players.push_back(player);
  return player;
}

void WriteDebugLine(const char* line) { fakevideo::System().debugLines.push_back(line); }

void YieldTimeSlice() { ++fakevideo::System().yields; }

void FreeCapturedFrame(void* block) {
  fakevideo::FakeSystem& system = fakevideo::System();
  system.freedFrames.push_back(block);
  // A block no longer in the set is recorded but not freed again.
  if (system.frames.erase(block)) std::free(block);
}

}  // namespace kx
