#include "launcher_app.h"

#include <windows.h>

#include "frame.h"
#include "launcher_dialog.h"
#include "scoped_win.h"

namespace kx {

LauncherApp theApp;

namespace {

// One search for the whole process, which the callback reaches directly (EnumWindows gets
// context 0): its window count is never reset, so the bound covers every search the
// process makes.
RunningProgramSearch runningProgramSearch;

BOOL CALLBACK ExamineWindow(HWND window, LPARAM) {
  char title[256] = {};
  char className[256] = {};
  GetWindowTextA(window, title, sizeof title);
  // The class matters only for a window of the right title; it is asked for just then.
  if (IsTitleWindow(title, "", runningProgramSearch.lookedFor))
    GetClassNameA(window, className, sizeof className);
  return runningProgramSearch.Examine(title, className) ? TRUE : FALSE;
}

// An installer that records "%ProgramFiles%\\Title" as REG_EXPAND_SZ means the expanded
// directory. An expansion that fails keeps the text as recorded.
std::string ExpandedPath(const std::string& recorded) {
  std::string expanded(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD needed =
        ExpandEnvironmentStringsA(recorded.c_str(), &expanded[0], DWORD(expanded.size()));
    if (needed == 0) return recorded;
    if (needed <= expanded.size()) {
      expanded.resize(needed - 1);  // without the NUL
      return expanded;
    }
    expanded.assign(needed, '\0');
  }
  return recorded;
}

}  // namespace

bool LauncherApp::LoadSettings() {
  const SettingsOutcome outcome = kx::LoadSettings(
      GetCommandLineA(),
      [](const std::string& path, std::string& content) {
        return ReadWholeFile(path, content, kSettingsFileLimit);
      },
      settings);
  if (!outcome.loaded && outcome.message.stringId != 0) {
    ShowMessage(nullptr, ComposeMessage(outcome.message, LoadResourceString(outcome.message.stringId)),
                MB_ICONERROR);
  }
  return outcome.loaded;
}

bool LauncherApp::FindRunningProgram() {
  // Title.com or Title give "title": see TitleLookedFor. An empty title matches nothing.
  runningProgramSearch.lookedFor = TitleLookedFor(settings.program);
  // A pass that went through every window (non-zero) starts another, until the callback
  // stops one: a match, or the window count has reached its bound.
  while (EnumWindows(&ExamineWindow, 0)) {
  }
  return runningProgramSearch.found;
}

InstallState LauncherApp::CheckInstallation() {
  win::UniqueRegKey key;
  // Read access is all the check needs; asking for full access would fail for a standard
  // user on a machine-wide key and report an installed title as not installed.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, settings.regkey.c_str(), 0, KEY_READ, key.out()) !=
      ERROR_SUCCESS)
    return InstallState::NotInstalled;
  char data[256];
  DWORD type = 0;
  DWORD size = sizeof data;
  LONG status = RegQueryValueExA(key.get(), "path", nullptr, &type,
                                 reinterpret_cast<BYTE*>(data), &size);
  if (status != ERROR_SUCCESS) {
    size = sizeof data;
    status = RegQueryValueExA(key.get(), nullptr, nullptr, &type,
                              reinterpret_cast<BYTE*>(data), &size);
  }
  // A "path" longer than the buffer fails here too and gives way to the default value, the
  // key's other record of the directory: a directory that long could not be started from
  // anyway, since the program's full path would pass MAX_PATH.
  if (status != ERROR_SUCCESS) return InstallState::NotInstalled;
  installDirectory = InstallDirectoryFromData(data, size <= sizeof data ? size : sizeof data);
  if (type == REG_EXPAND_SZ) installDirectory = ExpandedPath(installDirectory);
  return FindFile(installDirectory + settings.program) ? InstallState::Installed
                                                       : InstallState::ProgramMissing;
}

bool LauncherApp::InitInstance() {
  if (!LoadSettings()) {
    settingsFailed_ = true;
    return false;
  }
  win::UniqueHandle mutex(CreateMutexA(nullptr, FALSE, settings.mutex.c_str()));
  const DWORD lastError = GetLastError();
  // A second launcher, or the running title holding the name, or a window of the title:
  // end without a word and without touching any window.
  if (!mutex || lastError == ERROR_ALREADY_EXISTS || FindRunningProgram()) return false;

  installState = CheckInstallation();
  // Controls look three-dimensional by themselves on every Windows this runs on.
  LauncherDialog dialog(*this);
  dialog.DoModal(nullptr);
  return false;  // the mutex handle closes here, right after the dialog
}

}  // namespace kx
