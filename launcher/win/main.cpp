// Autorun.exe: a dialog program started by AutoPlay or by hand, without options.
#include <windows.h>

#include "launcher_app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  kx::theApp.InitInstance();
  return kx::theApp.exitStatus();
}
