// Drives real Autorun.exe processes under Wine: test folders, windows found by process,
// texts and places read with Win32 calls, keys and buttons pressed with messages, and
// bounded waits everywhere so that no test can hang.
#ifndef KX_LAUNCHER_HARNESS_H
#define KX_LAUNCHER_HARNESS_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32_testkit.h"

namespace kx::test {

using testkit::WaitUntil;

// A check that something does not happen watches for the wrong reaction itself (the
// process ending, a file, a window changing) for this long, and fails the moment it shows.
// Wine starts a process in about half a second on a loaded machine, so a shorter fixed
// pause would let a wrong but slow reaction pass.
constexpr DWORD kWrongReactionMs = 3000;

// True when `wrong` shows within `ms`.
inline bool ShowsWithin(const std::function<bool()>& wrong, DWORD ms = kWrongReactionMs) {
  return WaitUntil(wrong, ms);
}

inline std::string WindowText(HWND w) {
  char text[1024] = {};
  GetWindowTextA(w, text, sizeof text);
  return text;
}

inline std::string ClassOf(HWND w) {
  char name[256] = {};
  GetClassNameA(w, name, sizeof name);
  return name;
}

struct WindowsOfProcess {
  DWORD pid;
  std::vector<HWND> found;
  static BOOL CALLBACK Add(HWND w, LPARAM p) {
    auto* self = reinterpret_cast<WindowsOfProcess*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == self->pid) self->found.push_back(w);
    return TRUE;
  }
};

inline std::vector<HWND> TopWindowsOf(DWORD pid) {
  WindowsOfProcess ctx{pid, {}};
  EnumWindows(&WindowsOfProcess::Add, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

// A message box is a dialog-class window with the platform's text control (id 0xFFFF).
inline bool IsMessageBox(HWND w) {
  return ClassOf(w) == "#32770" && GetDlgItem(w, 0xFFFF) != nullptr;
}
inline bool IsLauncherDialog(HWND w) {
  return ClassOf(w) == "#32770" && !IsMessageBox(w) && GetDlgItem(w, IDOK) && GetDlgItem(w, IDCANCEL);
}

inline std::string MessageText(HWND box) {
  char text[2048] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

// A child's rectangle in its parent's client coordinates.
inline RECT ChildRect(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Presses a key in the window that has the keyboard focus in the process's GUI thread,
// the way the keyboard would reach a modal dialog's message loop.
inline bool PressKey(DWORD threadId, WORD key) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  // The focus comes back to the dialog a moment after a message box it owns has closed: once
  // more than 3 s on a loaded machine, so the common bound.
  if (!WaitUntil([&] { return GetGUIThreadInfo(threadId, &info) && info.hwndFocus; }))
    return false;
  PostMessageA(info.hwndFocus, WM_KEYDOWN, key, 1);
  PostMessageA(info.hwndFocus, WM_KEYUP, key, 0xC0000001);
  return true;
}

// A launcher (or any dialog program) of the test's own, ended with the test.
class LauncherProcess {
 public:
  // Starts `exe` quoted, as Explorer and AutoPlay do, from the current directory `cwd`.
  LauncherProcess(const std::string& exe, const std::string& cwd)
      : process_(exe, "\"" + exe + "\"", cwd) {}

  bool started() const { return process_.started(); }
  DWORD pid() const { return process_.pid(); }
  DWORD tid() const { return process_.tid(); }
  HANDLE handle() const { return process_.handle(); }
  bool running() const { return process_.running(); }

  // The exit status, or -1 when the process is still running after `ms`. While waiting,
  // notes whether the process ever showed a visible top-level window.
  long WaitExit(DWORD ms = 10000) {
    if (!started()) return -1;
    WaitUntil(
        [&] {
          for (HWND w : TopWindowsOf(pid()))
            if (IsWindowVisible(w)) sawVisibleWindow_ = true;
          return !running();
        },
        ms);
    return process_.WaitExit(0);
  }
  bool sawVisibleWindow() const { return sawVisibleWindow_; }

  HWND WaitForWindow(const std::function<bool(HWND)>& match, DWORD ms = 10000) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
          for (HWND w : TopWindowsOf(pid()))
            if (match(w)) { found = w; return true; }
          return !running();
        },
        ms);
    return found;
  }
  // The launcher dialog once it is visible.
  HWND WaitForDialog(DWORD ms = 10000) {
    return WaitForWindow([](HWND w) { return IsLauncherDialog(w) && IsWindowVisible(w); }, ms);
  }
  HWND WaitForMessageBox(DWORD ms = 10000) {
    return WaitForWindow([](HWND w) { return IsMessageBox(w) && IsWindowVisible(w); }, ms);
  }

 private:
  testkit::ChildProcess process_;
  bool sawVisibleWindow_ = false;
};

}  // namespace kx::test

#endif
