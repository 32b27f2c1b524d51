#pragma once
// The point window: a one-pixel topmost popup at the video's top-left corner. As the renderer
// window's message drain it receives the video's mouse messages, and re-sends the ones a
// title's script answers to the stage window, in the stage's client coordinates.
#include <windows.h>

#include <cstdint>

namespace kx::engine {

constexpr char kPointWindowClass[] = "CKXChildWindow";

// Module-wide: the window PointWindowProc re-sends mouse messages to. Every Open sets it to that
// player's host window, so with several players the last Open wins.
extern HWND mouseTargetWindow;

// Registers the class for `instance`: the low 16 bits of the atom, or 0 when it is registered
// already (another player's registration then serves this one too).
uint32_t RegisterPointWindowClass(HINSTANCE instance);
// Fails while another player's point window still uses the class; it then stays registered.
void UnregisterPointWindowClass(HINSTANCE instance);
// A visible point window owned by the stage, at the stage's top-left corner; null on failure.
HWND CreatePointWindow(HWND stage, HINSTANCE instance);
// Topmost at `screen` (screen coordinates), or hidden.
void PlacePointWindow(HWND window, bool show, POINT screen);

LRESULT CALLBACK PointWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kx::engine
