/*
 * Carries out the script's platform commands with Win32 calls and turns failures into a false
 * result and an error text. Waits go through PumpMessagesUntil, except the short one in Kill.
 * Child processes are kept by name from Spawn until WaitExit sees them end or Kill removes them,
 * and a name can be used again only after that. Windows are looked up afresh by title at each
 * call, so no foreign window handle is kept.
 */
#include "win32_platform.h"

#include <cstdio>

#include "win32_testkit.h"

namespace kxhost {

namespace {

// Call it directly after the failing function: another system call in between may replace the
// error code.
std::string LastErrorText(const char* what) {
  char text[64];
  std::snprintf(text, sizeof text, " (%s: error %lu)", what, GetLastError());
  return text;
}

// The quoting CommandLineToArgvW undoes: quotes around, backslashes before a quote doubled.
std::string Quoted(const std::string& argument) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes count only before a quote: a\"b has one there, so it gets 1 * 2 + 1 = 3, the
      // last of which escapes the quote. Before other characters they stay as they are.
      quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
      backslashes = 0;
    }
    if (c != '\\') quoted += c;
  }
  // The closing quote follows these, so they are doubled: "C:\my dir\" must end in two
  // backslashes, or the last would escape that quote.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

struct WindowSearch {
  const std::string* title;
  HWND found;
};

// Matches a part of the title, in visible top-level windows only. Returning FALSE ends the
// enumeration, so the first match wins.
BOOL CALLBACK LookAtWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  char text[256];
  if (IsWindowVisible(window) && GetWindowTextA(window, text, sizeof text) > 0 &&
      std::string(text).find(*search->title) != std::string::npos) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool Win32Platform::LoadModule(const std::string& path, ModuleExports* entry,
                               std::string* error) {
  return modules_.LoadModule(path, entry, error);
}

void Win32Platform::Wait(int milliseconds) {
  // A negative time would become a huge DWORD, so it counts as 0.
  PumpMessagesUntil(nullptr, milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

bool Win32Platform::ShowStage(bool show, int width, int height, std::string* error) {
  if (stage_.Show(show, width, height)) return true;
  *error = "the stage window cannot be made" + LastErrorText("CreateWindowExA");
  return false;
}

bool Win32Platform::DestroyStage(std::string* error) {
  if (stage_.Destroy()) return true;
  *error = "the stage window cannot be destroyed" + LastErrorText("DestroyWindow");
  return false;
}

bool Win32Platform::Spawn(const std::string& name, const std::vector<std::string>& commandLine,
                          std::string* error) {
  if (processes_.count(name)) {
    *error = "a process named " + name + " is running already";
    return false;
  }
  // A full path: a program such as the launcher finds its directory in its command line.
  char program[MAX_PATH];
  // commandLine must hold at least the program. When the buffer is too small the result is the
  // size needed, so both 0 and a large length mean failure.
  DWORD length = GetFullPathNameA(commandLine[0].c_str(), sizeof program, program, nullptr);
  if (length == 0 || length >= sizeof program) {
    *error = "not a path: " + commandLine[0];
    return false;
  }
  std::string line = Quoted(program);
  for (size_t i = 1; i < commandLine.size(); ++i) line += " " + Quoted(commandLine[i]);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The command line parameter is a writable buffer, hence &line[0] and not c_str().
  if (!CreateProcessA(program, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    *error = std::string("cannot start ") + program + LastErrorText("CreateProcessA");
    return false;
  }
  // From here the map entry owns the process handles, and erasing it closes them.
  processes_.emplace(name, kx::win::UniqueProcessInfo(process));
  return true;
}

bool Win32Platform::WaitExit(const std::string& name, int milliseconds, int32_t* exitCode,
                             std::string* error) {
  auto found = processes_.find(name);
  if (found == processes_.end()) {
    *error = "no process named " + name;
    return false;
  }
  HANDLE process = found->second.process.get();
  // On a timeout the entry stays, so the script can wait again or kill the process.
  if (!PumpMessagesUntil(process, milliseconds > 0 ? milliseconds : 0)) {
    *error = "process " + name + " is still running after " + std::to_string(milliseconds) + " ms";
    return false;
  }
  DWORD code = 0;
  // Codes above the signed range turn negative: 0xC0000005 is reported as -1073741819.
  GetExitCodeProcess(process, &code);
  *exitCode = static_cast<int32_t>(code);
  processes_.erase(found);
  return true;
}

bool Win32Platform::Kill(const std::string& name, std::string* error) {
  auto found = processes_.find(name);
  if (found == processes_.end()) {
    *error = "no process named " + name;
    return false;
  }
  TerminateProcess(found->second.process.get(), 1);
  // TerminateProcess only starts the ending, so give it up to 5 seconds before the handle is
  // closed.
  WaitForSingleObject(found->second.process.get(), 5000);
  processes_.erase(found);
  return true;
}

bool Win32Platform::WaitWindow(const std::string& title, int milliseconds, std::string* error) {
  DWORD start = GetTickCount();
  for (;;) {
    WindowSearch search = {&title, nullptr};
    EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return true;
    // The search comes before this test, so a time of 0 still looks once. The unsigned difference
    // stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (GetTickCount() - start >= static_cast<DWORD>(milliseconds)) break;
    PumpMessagesUntil(nullptr, 50);
  }
  *error = "no visible window titled with \"" + title + "\" after " + std::to_string(milliseconds) + " ms";
  return false;
}

bool Win32Platform::CloseWindow(const std::string& title, std::string* error) {
  WindowSearch search = {&title, nullptr};
  EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
  if (!search.found) {
    *error = "no visible window titled with \"" + title + "\"";
    return false;
  }
  // Posted, not sent: success doesn't mean that the window has closed. The stage itself can match,
  // and it only hides.
  PostMessageA(search.found, WM_CLOSE, 0, 0);
  return true;
}

namespace {

struct ChildSearch {
  const std::string* title;
  HWND found;
};

// Unlike LookAtWindow, this wants the whole title and accepts hidden windows, since StageChildRect
// reports visibility separately.
BOOL CALLBACK MatchChildTitle(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<ChildSearch*>(context);
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  if (*search->title != title) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

bool Win32Platform::StageChildRect(const std::string& title, int32_t place[4], bool* visible,
                                   std::string* error) {
  // Handle makes and shows the stage if there is none yet.
  HWND stage = static_cast<HWND>(stage_.Handle());
  ChildSearch search = {&title, nullptr};
  if (stage) EnumChildWindows(stage, MatchChildTitle, reinterpret_cast<LPARAM>(&search));
  if (!search.found) {
    *error = "the stage holds no window titled \"" + title + "\"";
    return false;
  }
  RECT rect;
  GetWindowRect(search.found, &rect);
  // Two points map both corners of the rectangle from screen to stage client coordinates; place
  // then gets left, top, width and height.
  MapWindowPoints(HWND_DESKTOP, stage, reinterpret_cast<POINT*>(&rect), 2);
  place[0] = rect.left;
  place[1] = rect.top;
  place[2] = rect.right - rect.left;
  place[3] = rect.bottom - rect.top;
  *visible = IsWindowVisible(search.found) != 0;
  return true;
}

bool Win32Platform::ReadStage(const int32_t area[4], std::vector<uint32_t>* pixels,
                              std::string* error) {
  HWND stage = static_cast<HWND>(stage_.Handle());
  RECT client = kx::testkit::ClientRectOnScreen(stage);
  // area holds four edges, not a width and height: with the client area at 100, 80 on the screen,
  // {10, 20, 50, 60} becomes {110, 100, 150, 140}.
  RECT wanted = {client.left + area[0], client.top + area[1], client.left + area[2],
                 client.top + area[3]};
  *pixels = kx::testkit::ReadScreen(wanted);
  if (pixels->empty()) *error = "the screen could not be read there";
  return !pixels->empty();
}

}  // namespace kxhost
