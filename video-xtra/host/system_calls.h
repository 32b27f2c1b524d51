#pragma once
// What the asset and sprite take from outside the Xtra: the engine's player and the system
// calls of the sprite. In the module they are the engine's VideoPlayer and Win32
// (system_calls_win.cpp); the native tests link fakes (tests/fake_platform.cpp).
#include "player_interface.h"

namespace kx {

using engine::kPathLimit;
using engine::Player;
using engine::PlayerRect;

// A new player with the engine's defaults, or null when it cannot be made. The asset owns it.
Player* MakePlayer();

// The system calls of the sprite's events and of a refused screen shot.
void WriteDebugLine(const char* line);     // OutputDebugStringA
void YieldTimeSlice();                     // Sleep(0)
void FreeCapturedFrame(void* block);       // GlobalFree

}  // namespace kx
