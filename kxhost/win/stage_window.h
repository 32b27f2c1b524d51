#pragma once
// The stage: a top-level window of kxhost, the window an Xtra's video goes into.
#include <windows.h>

namespace kxhost {

class StageWindowHost {
 public:
  StageWindowHost() = default;
  ~StageWindowHost();
  StageWindowHost(const StageWindowHost&) = delete;
  StageWindowHost& operator=(const StageWindowHost&) = delete;

  HWND Handle();  // made on first use, 640 x 480, shown
  bool Show(bool show, int clientWidth, int clientHeight);
  bool Destroy();  // true also when there is none

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
};

}  // namespace kxhost
