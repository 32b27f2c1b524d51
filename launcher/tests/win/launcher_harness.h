// Drives real Autorun.exe processes under Wine: test folders, windows found by process,
// texts and places read with Win32 calls, keys and buttons pressed with messages, and
// bounded waits everywhere so that no test can hang.
#ifndef KX_LAUNCHER_HARNESS_H
#define KX_LAUNCHER_HARNESS_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kx::test {

// Polls `done` every few milliseconds for up to `ms`.
inline bool WaitUntil(const std::function<bool()>& done, DWORD ms = 10000) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > ms) return false;
    Sleep(5);
  }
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

inline RECT ClientRectOnScreen(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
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
  // The focus comes back to the dialog a moment after a message box it owns has closed.
  for (int waited = 0;; waited += 20) {
    if (GetGUIThreadInfo(threadId, &info) && info.hwndFocus) break;
    if (waited >= 3000) return false;
    Sleep(20);
  }
  PostMessageA(info.hwndFocus, WM_KEYDOWN, key, 1);
  PostMessageA(info.hwndFocus, WM_KEYUP, key, 0xC0000001);
  return true;
}

class LauncherProcess {
 public:
  // Starts `exe` quoted, as Explorer and AutoPlay do, from the current directory `cwd`.
  LauncherProcess(const std::string& exe, const std::string& cwd) {
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    started_ = CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                              cwd.empty() ? nullptr : cwd.c_str(), &si, &pi_) != FALSE;
  }
  ~LauncherProcess() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(pi_.hProcess, 99);  // our own child, by its handle
      WaitForSingleObject(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  bool started() const { return started_; }
  DWORD pid() const { return pi_.dwProcessId; }
  DWORD tid() const { return pi_.dwThreadId; }
  HANDLE handle() const { return pi_.hProcess; }
  bool running() const { return started_ && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

  // The exit status, or -1 when the process is still running after `ms`. While waiting,
  // notes whether the process ever showed a visible top-level window.
  long WaitExit(DWORD ms = 10000) {
    const DWORD start = GetTickCount();
    for (;;) {
      for (HWND w : TopWindowsOf(pid()))
        if (IsWindowVisible(w)) sawVisibleWindow_ = true;
      if (WaitForSingleObject(pi_.hProcess, 5) == WAIT_OBJECT_0) break;
      if (GetTickCount() - start > ms) return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<long>(code);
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
  PROCESS_INFORMATION pi_ = {};
  bool started_ = false;
  bool sawVisibleWindow_ = false;
};

}  // namespace kx::test

#endif
