// The module's side of system_calls.h: the engine's VideoPlayer and the Win32 calls.
#include <windows.h>

#include <new>

#include "system_calls.h"
#include "video_player.h"

namespace kx {

Player* MakePlayer() { return new (std::nothrow) engine::VideoPlayer(); }

void WriteDebugLine(const char* line) { OutputDebugStringA(line); }
void YieldTimeSlice() { Sleep(0); }
void FreeCapturedFrame(void* block) { GlobalFree(block); }

}  // namespace kx
