// LauncherDialog inside the test process, with the launcher's own resources linked in:
// what another process cannot ask of a window under Wine (its icons: Wine does not pass
// WM_GETICON or WM_QUERYDRAGICON between processes), and the action through the seam
// that stands in for an installer needing elevation.
#include "launcher_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "launcher_app.h"
#include "launcher_harness.h"
#include "resource.h"
#include "test_folder.h"

namespace kx {
namespace {

using test::IsLauncherDialog;
using test::IsMessageBox;

// Runs `step` from the dialog's own modal loop, once a window matching `match` exists in
// this thread; steps run in order, each once.
struct Script {
  struct Step {
    std::function<bool(HWND)> match;
    std::function<void(HWND)> action;
  };
  std::vector<Step> steps;
  std::size_t next = 0;
  DWORD start = GetTickCount();
};
Script* script;

BOOL CALLBACK FindMatch(HWND w, LPARAM found) {
  if (script->steps[script->next].match(w)) {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CloseAll(HWND w, LPARAM) {
  if (IsMessageBox(w)) PostMessageA(w, WM_COMMAND, IDOK, 0);
  if (IsLauncherDialog(w)) PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

VOID CALLBACK RunScript(HWND, UINT, UINT_PTR timer, DWORD) {
  if (script->next >= script->steps.size() || GetTickCount() - script->start > 10000) {
    KillTimer(nullptr, timer);
    // Out of steps or of time: end the dialog so that the test cannot hang.
    EnumThreadWindows(GetCurrentThreadId(), &CloseAll, 0);
    return;
  }
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindMatch, reinterpret_cast<LPARAM>(&found));
  if (found) script->steps[script->next++].action(found);
}

// The icon a message box shows: the platform's shared icons are one handle per process.
HICON MessageIcon(HWND box) {
  HICON found = nullptr;
  for (HWND c = GetWindow(box, GW_CHILD); c && !found; c = GetWindow(c, GW_HWNDNEXT))
    found = reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0));
  return found;
}

INT_PTR RunDialog(LauncherDialog& dialog, Script& s) {
  script = &s;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &RunScript);
  const INT_PTR result = dialog.DoModal(nullptr);
  KillTimer(nullptr, timer);
  return result;
}

class LauncherDialogInProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::WriteBytes(folder / "Autorun.bmp", test::Bitmap(320, 200)));
    app.settings.bitmap = folder / "Autorun.bmp";
    app.settings.install = "Installer";
    app.settings.quit = "Quitter";
    app.settings.installexe = "D:\\Install\\Setup.exe";
  }
  test::TempFolder folder;
  LauncherApp app;
};

auto IsVisibleDialog = [](HWND w) { return IsLauncherDialog(w) && IsWindowVisible(w); };

TEST_F(LauncherDialogInProcess, IconForTheWindowForDraggingAndWhenMinimized) {
  LRESULT drag = 0, big = 0, small = 0;
  BOOL iconic = FALSE;
  Script s;
  s.steps.push_back({IsVisibleDialog, [&](HWND d) {
    drag = SendMessageA(d, WM_QUERYDRAGICON, 0, 0);
    big = SendMessageA(d, WM_GETICON, ICON_BIG, 0);
    small = SendMessageA(d, WM_GETICON, ICON_SMALL, 0);
    ShowWindow(d, SW_MINIMIZE);
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);  // the icon path
    iconic = IsIconic(d);
    ShowWindow(d, SW_RESTORE);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }});
  LauncherDialog dialog(app);
  EXPECT_EQ(RunDialog(dialog, s), IDCANCEL);
  EXPECT_EQ(s.next, 1u);
  const HICON own = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_AUTORUN));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(drag, reinterpret_cast<LRESULT>(own));
  EXPECT_EQ(big, reinterpret_cast<LRESULT>(own));
  EXPECT_NE(small, 0);  // the platform may keep its own small copy of the same icon
  EXPECT_TRUE(iconic);
}

// Fakes for the action: an installer that needs elevation.
BOOL shellResult;
int shellCalls;
BOOL WINAPI NeedsElevation(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                           LPVOID, LPCSTR, LPSTARTUPINFOA, LPPROCESS_INFORMATION) {
  SetLastError(740);  // ERROR_ELEVATION_REQUIRED
  return FALSE;
}
BOOL WINAPI Shell(SHELLEXECUTEINFOA*) {
  ++shellCalls;
  return shellResult;
}

TEST_F(LauncherDialogInProcess, ElevatedInstallerStartsThroughTheShellOrWarns) {
  const ProcessCalls calls{&NeedsElevation, &Shell, &CloseHandle};
  {
    shellResult = TRUE;
    shellCalls = 0;
    Script s;
    s.steps.push_back({IsVisibleDialog, [](HWND d) { PostMessageA(d, WM_COMMAND, IDOK, 0); }});
    LauncherDialog dialog(app, calls);
    EXPECT_EQ(RunDialog(dialog, s), IDOK) << "started: the dialog ends";
    EXPECT_EQ(shellCalls, 1);
  }
  {
    shellResult = FALSE;  // the user declined, or the shell failed too
    shellCalls = 0;
    std::string text;
    HWND owner = nullptr, shown = nullptr;
    HICON icon = nullptr;
    Script s;
    s.steps.push_back({IsVisibleDialog, [&](HWND d) {
      shown = d;
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    }});
    s.steps.push_back({IsMessageBox, [&](HWND box) {
      text = test::MessageText(box);
      owner = GetWindow(box, GW_OWNER);
      icon = MessageIcon(box);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }});
    s.steps.push_back({IsVisibleDialog, [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); }});
    LauncherDialog dialog(app, calls);
    EXPECT_EQ(RunDialog(dialog, s), IDCANCEL) << "the dialog stayed open until quit";
    EXPECT_EQ(s.next, 3u);
    EXPECT_EQ(shellCalls, 1);
    EXPECT_EQ(text, "'D:\\Install\\Setup.exe' \nnon trouv\xE9.");
    EXPECT_EQ(owner, shown);
    EXPECT_EQ(icon, LoadIconA(nullptr, IDI_WARNING));
  }
}

// A picture that cannot be loaded: the warning names its path, carries the warning icon and
// belongs to the dialog, which then shows without a picture.
TEST_F(LauncherDialogInProcess, MissingPictureWarnsWithTheWarningIcon) {
  app.settings.bitmap = folder / "Absent.bmp";
  std::string text;
  bool ownedByTheDialog = false;
  HICON icon = nullptr;
  Script s;
  s.steps.push_back({IsMessageBox, [&](HWND box) {
    text = test::MessageText(box);
    ownedByTheDialog = IsLauncherDialog(GetWindow(box, GW_OWNER));
    icon = MessageIcon(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }});
  s.steps.push_back({IsVisibleDialog, [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); }});
  LauncherDialog dialog(app);
  EXPECT_EQ(RunDialog(dialog, s), IDCANCEL);
  EXPECT_EQ(s.next, 2u);
  EXPECT_EQ(text, "'" + (folder / "Absent.bmp") + "' non trouv\xE9.");
  EXPECT_TRUE(ownedByTheDialog);
  EXPECT_EQ(icon, LoadIconA(nullptr, IDI_WARNING));
}

// Start-up's messages: the error icon, no owner, the executable's name as title.
TEST(LauncherAppInProcess, SettingsMessageHasTheErrorIconAndNoOwner) {
  // This test program's directory holds no autorun.inf.
  std::string title, text;
  HWND owner = reinterpret_cast<HWND>(1);
  HICON icon = nullptr;
  Script s;
  s.steps.push_back({IsMessageBox, [&](HWND box) {
    title = test::WindowText(box);
    text = test::MessageText(box);
    owner = GetWindow(box, GW_OWNER);
    icon = MessageIcon(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }});
  script = &s;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &RunScript);
  LauncherApp app;
  EXPECT_FALSE(app.InitInstance());
  KillTimer(nullptr, timer);
  EXPECT_EQ(app.exitStatus(), 1);
  EXPECT_EQ(s.next, 1u);
  EXPECT_EQ(title, "launcher_dialog_tests");
  EXPECT_EQ(text, "Autorun.inf non trouv\xE9.");
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(icon, LoadIconA(nullptr, IDI_ERROR));
}

}  // namespace
}  // namespace kx
