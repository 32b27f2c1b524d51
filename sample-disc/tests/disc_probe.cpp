// disc-probe.exe: what the disc's script tests ask of Windows, one command per run.
//   wait <title> <ms>         waits until a visible top-level window of that title exists, then
//                             prints "window <x> <y> <w> <h>" (its client area on the screen)
//                             and "child <id> <x> <y> <w> <h> <text>" (client coordinates)
//   gone <title> <ms>         waits until no window of that title exists
//   click <title> <id>        clicks the window's control <id> (as BM_CLICK does)
//   close <title>             posts WM_CLOSE to the window
//   key <title> <key>         posts the key's press to the window (a virtual-key code: 80 is P)
//   ended <a.exe,b.exe> <ms>  waits until no process of those file names runs
//   mutex <name>              succeeds when a mutex of that name exists
//   regread <key> <value>     prints the REG_SZ value of HKEY_LOCAL_MACHINE\<key>
//   regdelete <key>           deletes HKEY_LOCAL_MACHINE\<key> (it has no subkeys)
//   inf <file> <key>...       prints the value of each key of that autorun.inf, one a line,
//                             as the launcher reads it (empty when absent)
//   infset <file> <key=value>...  sets those keys in that autorun.inf, the way the launcher's
//                             tests write theirs
// Exit status 0 on success, 1 when the window or value is not there (in time), 2 on bad use.
// Titles are ANSI text; the script passes Windows-1252 bytes where the title has accents.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings.h"
#include "frame.h"
#include "scoped_win.h"
#include "test_inf.h"

namespace {

HWND FindVisible(const char* title) {
  HWND window = FindWindowA(nullptr, title);
  return window && IsWindowVisible(window) ? window : nullptr;
}

bool Wait(const char* title, DWORD ms, bool present, HWND* found) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND window = present ? FindVisible(title) : FindWindowA(nullptr, title);
    if ((window != nullptr) == present) {
      if (found) *found = window;
      return true;
    }
    if (GetTickCount() - start >= ms) return false;
    Sleep(20);
  }
}

std::string Lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool AnyRunning(const std::string& names) {
  const std::string list = "," + Lowered(names) + ",";
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32First(snapshot, &entry); more && !found;
       more = Process32Next(snapshot, &entry)) {
    found = list.find("," + Lowered(entry.szExeFile) + ",") != std::string::npos;
  }
  CloseHandle(snapshot);
  return found;
}

bool WaitEnded(const std::string& names, DWORD ms) {
  const DWORD start = GetTickCount();
  while (AnyRunning(names)) {
    if (GetTickCount() - start >= ms) return false;
    Sleep(200);
  }
  return true;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM parent) {
  if (GetParent(child) != reinterpret_cast<HWND>(parent)) return TRUE;
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT*>(&r), 2);
  char text[256] = "";
  GetWindowTextA(child, text, sizeof text);
  for (char* c = text; *c; ++c)  // one line per control: a message box's text has line feeds
    if (*c == '\r' || *c == '\n') *c = ' ';
  std::printf("child %d %ld %ld %ld %ld %s\n", GetDlgCtrlID(child), r.left, r.top,
              r.right - r.left, r.bottom - r.top, text);
  return TRUE;
}

int PrintWindow(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  std::printf("window %ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
  EnumChildWindows(window, PrintChild, reinterpret_cast<LPARAM>(window));
  return 0;
}

int RegRead(const char* keyName, const char* valueName) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  char data[1024];
  DWORD size = sizeof data - 1, type = 0;
  const LONG result =
      RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return 1;
  data[size] = '\0';
  std::printf("%s\n", data);
  return 0;
}

int PrintInfValues(const char* path, char** keys, int count) {
  std::string content;
  if (!kx::ReadWholeFile(path, content)) return 1;
  const std::string_view text = kx::SettingsText(content);
  for (int i = 0; i < count; ++i) std::printf("%s\n", kx::ReadKey(text, keys[i], "").c_str());
  return 0;
}

int SetInfValues(const char* path, char** lines, int count) {
  std::string content;
  if (!kx::ReadWholeFile(path, content)) return 1;
  content = kx::test::WithInfLines(std::move(content), std::vector<std::string>(lines, lines + count));
  const kx::win::UniqueHandle file(
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), content.data(), DWORD(content.size()), &written, nullptr) &&
                 written == content.size()
             ? 0
             : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string command = argv[1];
  HWND window = nullptr;
  if (command == "wait" && argc == 4) {
    if (!Wait(argv[2], std::strtoul(argv[3], nullptr, 10), true, &window)) return 1;
    return PrintWindow(window);
  }
  if (command == "gone" && argc == 4)
    return Wait(argv[2], std::strtoul(argv[3], nullptr, 10), false, nullptr) ? 0 : 1;
  if (command == "click" && argc == 4) {
    if (!(window = FindWindowA(nullptr, argv[2]))) return 1;
    HWND control = GetDlgItem(window, std::atoi(argv[3]));
    if (!control) return 1;
    // Posted, not sent: the click may start a modal loop (a message box) in the target.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
    return 0;
  }
  if (command == "close" && argc == 3) {
    if (!(window = FindWindowA(nullptr, argv[2]))) return 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == "key" && argc == 4) {
    if (!(window = FindWindowA(nullptr, argv[2]))) return 1;
    PostMessageA(window, WM_KEYDOWN, std::strtoul(argv[3], nullptr, 0), 1);
    return 0;
  }
  if (command == "ended" && argc == 4)
    return WaitEnded(argv[2], std::strtoul(argv[3], nullptr, 10)) ? 0 : 1;
  if (command == "mutex" && argc == 3) {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, argv[2]);
    if (!mutex) return 1;
    CloseHandle(mutex);
    return 0;
  }
  if (command == "inf" && argc >= 4) return PrintInfValues(argv[2], argv + 3, argc - 3);
  if (command == "infset" && argc >= 4) return SetInfValues(argv[2], argv + 3, argc - 3);
  if (command == "regread" && argc == 4) return RegRead(argv[2], argv[3]);
  if (command == "regdelete" && argc == 3) {
    const LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, argv[2]);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? 0 : 1;
  }
  return 2;
}
