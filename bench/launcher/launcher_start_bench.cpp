// Prints the time from CreateProcess to a visible dialog for Autorun.exe (with autorun.inf
// and a 640 x 480 picture) and for a minimal dialog program, medians of alternating runs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher_harness.h"
#include "test_folder.h"
#include "test_inf.h"
#include "test_paths.h"

namespace {

using namespace kx::test;

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

// Milliseconds from process creation to its dialog being visible; -1 on failure.
double StartToDialog(const std::string& exe, const std::string& cwd) {
  const double start = Now();
  LauncherProcess p(exe, cwd);
  if (!p.started()) return -1;
  HWND dialog = nullptr;
  for (;;) {
    for (HWND w : TopWindowsOf(p.pid()))
      if (ClassOf(w) == "#32770" && IsWindowVisible(w)) dialog = w;
    if (dialog || !p.running() || Now() - start > 20000) break;
    Sleep(0);
  }
  const double elapsed = Now() - start;
  // The process ends with `p`, terminated: closing the dialog would make Wine wait about
  // two seconds for the unmapped window on a display without a window manager.
  return dialog ? elapsed : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  TempFolder disc;
  CopyFileA(AutorunExe().c_str(), (disc / "Autorun.exe").c_str(), FALSE);
  CopyFileA(WinePath(KX_MINIMAL_DIALOG_EXE).c_str(), (disc / "Minimal.exe").c_str(), FALSE);
  WriteBytes(disc / "autorun.inf", Inf({"program=Title.exe", "regkey=Software\\KxLauncherBench"}));
  WriteBytes(disc / "Autorun.bmp", Bitmap(640, 480));

  std::vector<double> launcher, minimal;
  StartToDialog(disc / "Autorun.exe", disc.path());  // warm the file cache for both
  StartToDialog(disc / "Minimal.exe", disc.path());
  for (int i = 0; i < runs; ++i) {
    const double a = StartToDialog(disc / "Autorun.exe", disc.path());
    const double b = StartToDialog(disc / "Minimal.exe", disc.path());
    if (a < 0 || b < 0) {
      std::printf("launcher.start_to_dialog FAILED (run %d)\n", i);
      return 1;
    }
    launcher.push_back(a);
    minimal.push_back(b);
  }
  const double l = Median(launcher), m = Median(minimal);
  std::printf("launcher.start_to_dialog_ms %.1f\n", l);
  std::printf("launcher.minimal_dialog_start_to_dialog_ms %.1f\n", m);
  std::printf("launcher.start_to_dialog_ratio %.2f (target at most 1.2)\n", m > 0 ? l / m : 0.0);
  std::printf("launcher.runs %d\n", runs);
  return 0;
}
