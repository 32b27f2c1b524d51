// Autorun.exe end to end under Wine: real processes, windows, mutexes and registry.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_logic.h"
#include "launcher_harness.h"
#include "resource.h"
#include "test_folder.h"
#include "test_inf.h"
#include "test_paths.h"

namespace kx::test {
namespace {

// Parent of the per-test keys under HKEY_LOCAL_MACHINE. RegKey() appends the test's name, so
// deleting this one tree removes whatever a test registered.
const char kRegRoot[] = "Software\\KxLauncherTests";

// A disc folder: Autorun.exe, autorun.inf and (optionally) Autorun.bmp.
class LauncherDisc : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT has left the test body, so no installation record leaks into
  // the next test. The result is ignored because many tests create no key.
  void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRegRoot); }

  // NoLine leaves the mutex line out of the settings file, which makes the launcher fall back to
  // its default name.
  enum class Mutex { OfTheTest, NoLine };

  // Writes the disc; `keys` are the lines of the "[vernambrique]" section, to which a
  // program, a per-test registry key and (unless told otherwise) a per-test mutex name are
  // added where the lines give none.
  void MakeDisc(const std::vector<std::string>& keys, int pictureWidth = 640,
                int pictureHeight = 480, Mutex mutex = Mutex::OfTheTest) {
    // FALSE allows overwriting, so a test can call MakeDisc again for each case of a loop on the
    // same folder.
    ASSERT_TRUE(CopyFileA(AutorunExe().c_str(), (disc / "Autorun.exe").c_str(), FALSE));
    std::string inf = Inf(keys);
    const auto absent = [&](const char* key) { return !FindKeyValue(inf, key); };
    // Lines given by the caller win: with {"program=!"} that value stays and only regkey and mutex
    // are added.
    if (absent("program")) inf = WithInfLine(inf, "program=Title.exe");
    if (absent("regkey")) inf = WithInfLine(inf, "regkey=" + RegKey());
    if (mutex == Mutex::OfTheTest && absent("mutex")) inf = WithInfLine(inf, "mutex=" + MutexName());
    ASSERT_TRUE(WriteBytes(disc / "autorun.inf", inf));
    // A width of 0 writes no picture, but does not delete one left by an earlier call in the same
    // test.
    if (pictureWidth > 0) {
      ASSERT_TRUE(WriteBytes(disc / "Autorun.bmp", Bitmap(pictureWidth, pictureHeight)));
    }
  }

  std::string Name() const {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string RegKey() const { return std::string(kRegRoot) + "\\" + Name(); }
  // Launchers started within one test share this name, so a loop must see one launcher end before
  // it starts the next, or the next would end at once as a second instance.
  std::string MutexName() const { return "KX_LAUNCHER_TEST_" + Name(); }

  std::unique_ptr<LauncherProcess> Start() {
    // Started from another directory: the launcher finds its own from its command line.
    auto p = std::make_unique<LauncherProcess>(disc / "Autorun.exe", elsewhere.path());
    // ASSERT cannot be used in a function that returns a value. A failed start is recorded here,
    // and WaitExit then gives -1.
    EXPECT_TRUE(p->started());
    return p;
  }

  // Records the installation: `values` are name/data pairs ("" is the default value).
  void Register(const std::vector<std::pair<std::string, std::string>>& values, DWORD type = REG_SZ) {
    HKEY key;
    // Opens the key if it exists and otherwise creates it with any missing parents. Values already
    // in it are kept, which is why looping tests delete the key first.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, RegKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr), ERROR_SUCCESS);
    // A null name addresses the key's default value. The byte count includes the terminating NUL,
    // so a path of 255 characters is stored as 256 bytes; the buffer limit cases depend on that.
    for (const auto& [name, data] : values)
      RegSetValueExA(key, name.empty() ? nullptr : name.c_str(), 0, type,
                     reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
    RegCloseKey(key);
  }

  TempFolder disc;
  TempFolder elsewhere;
};

// A copy of what the box showed, since the box itself is gone by the time a test compares it. The
// owner is null for a box that belongs to no window.
struct ShownMessage {
  std::string title, text;
  HWND owner;
};

// Reads the message box, presses its OK button and waits for it to go.
ShownMessage AcknowledgeMessage(HWND box) {
  // Everything is read before OK is pressed, because the window and its texts vanish with it.
  ShownMessage m{WindowText(box), MessageText(box), GetWindow(box, GW_OWNER)};
  // Posted rather than sent, so the test does not block on the other process. Waiting for the
  // window to go keeps a later search from finding this same box again.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box); }, 5000);
  return m;
}

// ---- configuration failures ----

TEST_F(LauncherDisc, ConfigurationFailuresShowTheirMessageAndEnd) {
  // The byte order mark, then each character followed by a zero byte. The section name therefore
  // never appears as consecutive bytes, and the message expected is the one for a missing section.
  // Adding '\0' as a char keeps the zero, where a "\0" literal would add nothing.
  std::string utf16 = "\xFF\xFE";
  for (char c : Inf({"program=Title.exe", "regkey=K"})) utf16 += std::string(1, c) + '\0';
  // Where neither key can be read, as in the LF-only and NUL cases, the message names 'program',
  // not 'regkey'.
  const struct {
    const char* name;
    std::string inf;  // empty: no autorun.inf at all
    // Compared byte for byte; \xE9 is e acute in Windows-1252. A hex escape swallows any hex
    // digits after it, so a new text must not put a digit or a letter from a to f right behind
    // one.
    const char* message;
  } cases[] = {
      {"missing file", "", "Autorun.inf non trouv\xE9."},
      {"no section", "[autorun]\r\nopen=Autorun.exe\r\nprogram=T.exe\r\nregkey=K\r\n",
       "Autorun.inf ne contient pas de section [Vernambrique]."},
      {"UTF-16", utf16, "Autorun.inf ne contient pas de section [Vernambrique]."},
      {"LF only", "[vernambrique]\nprogram=Title.exe\nregkey=K\n",
       "'program' non trouv\xE9 dans autorun.inf."},
      {"no regkey", Inf({"program=Title.exe"}), "'regkey' non trouv\xE9 dans autorun.inf."},
      {"NUL before the keys", [] {
         // The array's size, less the final NUL, carries the embedded NUL into the string. Built
         // from a plain char pointer, the string would stop at it and lose the keys behind.
         static const char bytes[] = "[vernambrique]\r\n\0\r\nprogram=T.exe\r\nregkey=K\r\n";
         return std::string(bytes, sizeof bytes - 1);
       }(),
       "'program' non trouv\xE9 dans autorun.inf."},
  };
  // The disc is made by hand because MakeDisc would add the very program and regkey lines that
  // some cases leave out.
  ASSERT_TRUE(CopyFileA(AutorunExe().c_str(), (disc / "Autorun.exe").c_str(), FALSE));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file, so that an empty `inf` really means no file.
    DeleteFileA((disc / "autorun.inf").c_str());
    if (!c.inf.empty()) {
      ASSERT_TRUE(WriteBytes(disc / "autorun.inf", c.inf));
    }
    auto launcher = Start();
    HWND box = launcher->WaitForMessageBox();
    ASSERT_NE(box, nullptr);
    // TopWindowsOf also returns hidden windows. Hidden helper windows are accepted, but a launcher
    // dialog is refused even while hidden. This has to be checked while the box is still up.
    for (HWND w : TopWindowsOf(launcher->pid()))
      EXPECT_TRUE(w == box || (!IsWindowVisible(w) && !IsLauncherDialog(w))) << "the message box alone";
    const ShownMessage m = AcknowledgeMessage(box);
    EXPECT_EQ(m.title, "Autorun");
    EXPECT_EQ(m.text, c.message);
    // No owner, because the failure is reported before any dialog exists. The status is 1 here,
    // against 0 for an ordinary quit or a second launcher.
    EXPECT_EQ(m.owner, nullptr);
    EXPECT_EQ(launcher->WaitExit(), 1);
  }
}

// The settings file is read with no sharing: while another program has it open (an
// editor, say), the launcher cannot open it either.
TEST_F(LauncherDisc, SettingsFileOpenElsewhereCannotBeRead) {
  MakeDisc({});
  // This handle shares both reading and writing, so the launcher's open can fail only through its
  // own refusal to share. The handle must stay open until the launcher has ended.
  HANDLE other = CreateFileA((disc / "autorun.inf").c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  auto launcher = Start();
  HWND box = launcher->WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(AcknowledgeMessage(box).text, "Autorun.inf non trouv\xE9.");
  EXPECT_EQ(launcher->WaitExit(), 1);
  CloseHandle(other);
}

// A value of "!" fails like a missing key, with status 1, but shows no message.
TEST_F(LauncherDisc, RequiredKeyOfValueBangEndsWithoutAnyWindow) {
  MakeDisc({"program=!"});
  auto launcher = Start();
  // WaitExit must come before sawVisibleWindow, since the windows are sampled only while it waits.
  EXPECT_EQ(launcher->WaitExit(), 1);
  EXPECT_FALSE(launcher->sawVisibleWindow());
}

// ---- single instance and the running title ----

TEST_F(LauncherDisc, SecondLauncherEndsWithoutAnyWindow) {
  MakeDisc({});
  auto first = Start();
  // Once the dialog is up the first launcher has passed its own instance check, so the order of
  // the two is certain.
  HWND dialog = first->WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  auto second = Start();
  EXPECT_EQ(second->WaitExit(), 0);
  EXPECT_FALSE(second->sawVisibleWindow());
  EXPECT_TRUE(first->running());
  ASSERT_TRUE(PressKey(first->tid(), VK_ESCAPE));
  EXPECT_EQ(first->WaitExit(), 0);
}

// Nothing waits between the two starts, so either launcher may win; the test accepts both outcomes
// but not two dialogs or none.
TEST_F(LauncherDisc, LaunchersStartedTogetherShowOneDialog) {
  MakeDisc({});
  auto a = Start();
  auto b = Start();
  // For the launcher that gives way the wait returns null as soon as its process ends, so it
  // seldom takes the full time.
  HWND dialogA = a->WaitForDialog(3000), dialogB = b->WaitForDialog(3000);
  EXPECT_TRUE((dialogA == nullptr) != (dialogB == nullptr)) << "exactly one dialog";
  // From here on the test works with roles instead of start order: the one without a dialog must
  // have ended with 0, the other must still react to Escape.
  LauncherProcess& ended = dialogA ? *b : *a;
  LauncherProcess& shown = dialogA ? *a : *b;
  EXPECT_EQ(ended.WaitExit(), 0);
  EXPECT_FALSE(ended.sawVisibleWindow());
  ASSERT_TRUE(PressKey(shown.tid(), VK_ESCAPE));
  EXPECT_EQ(shown.WaitExit(), 0);
}

// The test process itself holds the mutex, in the place of a running title.
TEST_F(LauncherDisc, HeldNameEndsTheLauncherSilently) {
  // In the last case the held name has no blanks, so the launcher ends only if it trims the blanks
  // around the value.
  const struct { const char* mutexLine; const char* held; } cases[] = {
      {nullptr, "KX_AUTORUN_MUTEX"},   // no mutex line at all: the default name
      {"mutex=", "KX_AUTORUN_MUTEX"},  // an empty one: the default name, as the title claims it
      {"mutex=  KX_OTHER_NAME ", "KX_OTHER_NAME"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mutexLine ? c.mutexLine : "no mutex line");
    if (c.mutexLine) {
      MakeDisc({c.mutexLine});
    } else {
      MakeDisc({}, 640, 480, Mutex::NoLine);
    }
    HANDLE held = CreateMutexA(nullptr, TRUE, c.held);
    ASSERT_NE(held, nullptr);
    auto launcher = Start();
    EXPECT_EQ(launcher->WaitExit(), 0);
    EXPECT_FALSE(launcher->sawVisibleWindow());
    // The launcher has ended, so this closes the last handle and frees the name. The first two
    // cases hold the same name and would otherwise not be independent.
    CloseHandle(held);
  }
}

// Default handling is enough, as the window only has to exist with its class and title.
LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// A top-level window of this test process, of the given class and title.
struct TestWindow {
  // Window classes registered here are local to this process, so even Explorer's class name can be
  // used without touching the real one.
  TestWindow(const char* className, const char* title) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &PlainWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    // The style lacks WS_VISIBLE and the window is never shown, so the launcher has to find it
    // while it is hidden.
    hwnd = CreateWindowExA(0, className, title, WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                           wc.hInstance, nullptr);
    name = className;
  }
  // The window goes first, because a class cannot be unregistered while a window of it exists.
  ~TestWindow() {
    DestroyWindow(hwnd);
    UnregisterClassA(name.c_str(), GetModuleHandleA(nullptr));
  }
  HWND hwnd;
  std::string name;
};

TEST_F(LauncherDisc, WindowOfTheTitleEndsTheLauncherButAFolderWindowDoesNot) {
  // The title looked for is the program value without its extension, compared without regard to
  // case and with its folder kept: "Bin\Title.exe" matches a window called "BIN\TITLE". A window
  // titled "Title.exe" does not match, as the extension is not part of the name.
  const struct {
    const char* program;
    const char* className;
    const char* title;
    bool endsSilently;
  } cases[] = {
      {"program=Title.exe", "KxTitleWindow", "TITLE", true},
      {"program=Title.exe", "KxTitleWindow", "tItLe", true},
      {"program=Bin\\Title.exe", "KxTitleWindow", "BIN\\TITLE", true},
      {"program=Title.com", "KxTitleWindow", "Title", true},
      {"program=Title.exe", "CabinetWClass", "Title", false},  // Explorer showing a folder
      {"program=Title.exe", "KxTitleWindow", "Title.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.title);
    MakeDisc({c.program});
    // Lives for one pass of the loop, so each case meets only its own window.
    TestWindow window(c.className, c.title);
    ASSERT_NE(window.hwnd, nullptr);
    auto launcher = Start();
    if (c.endsSilently) {
      EXPECT_EQ(launcher->WaitExit(), 0);
      EXPECT_FALSE(launcher->sawVisibleWindow());
    } else {
      ASSERT_NE(launcher->WaitForDialog(), nullptr);
      ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
      EXPECT_EQ(launcher->WaitExit(), 0);
    }
  }
}

// ---- installation state ----

TEST_F(LauncherDisc, RegistryStatesGiveTheActionLabel) {
  TempFolder installed;  // holds Title.exe
  TempFolder empty;      // a directory without the program
  // The file only has to exist; it is never run, because each case ends with Escape.
  ASSERT_TRUE(WriteBytes(installed / "Title.exe", "MZ"));
  const std::string tooLong(300, 'x');
  const struct {
    const char* name;
    bool makeKey;
    std::vector<std::pair<std::string, std::string>> values;
    DWORD type;
    // The label tells three states apart. "Installer" means no usable path was recorded,
    // "R\xE9installer" that a path was read but the program is not there, and "Lancer" that the
    // program file was found.
    const char* label;
    // Cases that give no list get this launch line. Those that give one replace it whole, so an
    // empty list checks that the label is "Lancer" without any launch line too.
    std::vector<std::string> keys = {"launch=Lancer"};
  } cases[] = {
      {"no key", false, {}, REG_SZ, "Installer"},
      {"installed, no launch line", true, {{"path", installed.path()}}, REG_SZ, "Lancer", {}},
      {"empty key", true, {}, REG_SZ, "Installer"},
      {"path without final backslash", true, {{"path", installed.path()}}, REG_SZ, "Lancer"},
      {"path with final backslash", true, {{"path", installed.path() + "\\"}}, REG_SZ, "Lancer"},
      {"default value", true, {{"", installed.path()}}, REG_SZ, "Lancer"},
      {"path wins over default", true, {{"path", empty.path()}, {"", installed.path()}}, REG_SZ,
       "R\xE9installer"},
      {"directory without the program", true, {{"path", empty.path()}}, REG_SZ, "R\xE9installer"},
      {"path of 300 bytes, default value", true, {{"path", tooLong}, {"", installed.path()}}, REG_SZ,
       "Lancer"},
      {"path of 300 bytes alone", true, {{"path", tooLong}}, REG_SZ, "Installer"},
      // 255 characters and the NUL fill the 256-byte buffer; one more does not fit.
      {"path of 255 characters", true, {{"path", std::string(255, 'x')}}, REG_SZ, "R\xE9installer"},
      {"path of 256 characters, default value", true,
       {{"path", std::string(256, 'x')}, {"", installed.path()}}, REG_SZ, "Lancer"},
      {"binary data", true, {{"path", installed.path()}}, REG_BINARY, "Lancer"},
      // Expanded with the launcher's environment, which it has from this test.
      {"REG_EXPAND_SZ path", true, {{"path", "%KX_TEST_INSTALLED%"}}, REG_EXPAND_SZ, "Lancer"},
      {"REG_EXPAND_SZ default value", true, {{"", "%KX_TEST_INSTALLED%\\"}}, REG_EXPAND_SZ,
       "Lancer"},
      {"REG_EXPAND_SZ of an unset variable", true, {{"path", "%KX_TEST_UNSET%"}}, REG_EXPAND_SZ,
       "R\xE9installer"},
      {"REG_SZ is not expanded", true, {{"path", "%KX_TEST_INSTALLED%"}}, REG_SZ, "R\xE9installer"},
      // The program is one exact file: no wildcards, no folder.
      {"program with a wildcard", true, {{"path", installed.path()}}, REG_SZ, "R\xE9installer",
       {"program=T*.exe"}},
      {"program with a question mark", true, {{"path", installed.path()}}, REG_SZ,
       "R\xE9installer", {"program=Titl?.exe"}},
      {"program that is a folder", true, {{"path", installed.path()}}, REG_SZ, "R\xE9installer",
       {"program=Folder.exe"}},
  };
  // A directory with the program's exact name, so that its case fails if the launcher checks only
  // that the name exists.
  ASSERT_TRUE(CreateDirectoryA((installed / "Folder.exe").c_str(), nullptr));
  // Must be set before Start, because a child process receives a copy of the environment when it
  // is created.
  ASSERT_TRUE(SetEnvironmentVariableA("KX_TEST_INSTALLED", installed.path().c_str()));
  // Null removes the variable, in case the test was run with it set. Windows leaves an unknown
  // %NAME% as it stands, so the path read names no real directory.
  SetEnvironmentVariableA("KX_TEST_UNSET", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, values of the previous case would remain, and "no key" and "empty key" would
    // not test what they say.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, RegKey().c_str());
    if (c.makeKey) Register(c.values, c.type);
    MakeDisc(c.keys);
    auto launcher = Start();
    HWND dialog = launcher->WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_ACTION)), c.label);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_QUIT)), "Quitter");
    ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
    EXPECT_EQ(launcher->WaitExit(), 0);
  }
}

// A machine-wide key that the user may read but not write, as for a standard user.
TEST_F(LauncherDisc, KeyReadableButNotWritableStillGivesInstalled) {
  TempFolder installed;
  ASSERT_TRUE(WriteBytes(installed / "Title.exe", "MZ"));
  // The value has to be written before the rights are cut down, as writing is refused afterwards.
  Register({{"path", installed.path()}});
  PSECURITY_DESCRIPTOR readOnly = nullptr;
  // The descriptor lets everyone read the key and do nothing else; P keeps inherited entries from
  // adding rights. The call allocates it, so it is released with LocalFree.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KR;;;WD)", SDDL_REVISION_1,
                                                                   &readOnly, nullptr));
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, RegKey().c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly), ERROR_SUCCESS);
  RegCloseKey(key);
  LocalFree(readOnly);
  HKEY probe;
  // Asks for more than reading, as a careless launcher might. The result is kept for the last
  // check, which shows whether the restriction was in force while the launcher ran.
  const LONG fullAccess = RegOpenKeyExA(HKEY_LOCAL_MACHINE, RegKey().c_str(), 0, KEY_ALL_ACCESS, &probe);
  if (fullAccess == ERROR_SUCCESS) RegCloseKey(probe);

  MakeDisc({});
  auto launcher = Start();
  HWND dialog = launcher->WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_ACTION)), "Lancer");
  ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
  EXPECT_EQ(launcher->WaitExit(), 0);

  // Give the key back full access so that TearDown can delete it.
  PSECURITY_DESCRIPTOR open = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;KA;;;WD)", SDDL_REVISION_1, &open, nullptr);
  // Opening for WRITE_DAC still works although the list grants only reading, because the owner of
  // an object may always change its access list.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, RegKey().c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, open);
    RegCloseKey(key);
  }
  LocalFree(open);
  // Says whether this Wine enforced the key's rights, so the case above was a real one.
  EXPECT_EQ(fullAccess, ERROR_ACCESS_DENIED) << "full access was not refused: the case proves less";
}

// ---- the dialog ----

// The dialog's size, place and button positions once the buttons have been laid out.
struct Geometry {
  // The window is in screen coordinates and the others in the dialog's client coordinates. The
  // client rectangle starts at 0,0, so its right and bottom are the width and height.
  RECT client, window, quit, action;
};
// A single snapshot that waits for nothing; callers repeat it while the layout may still change.
Geometry Measure(HWND dialog) {
  Geometry g;
  GetClientRect(dialog, &g.client);
  GetWindowRect(dialog, &g.window);
  g.quit = ChildRect(dialog, GetDlgItem(dialog, IDC_QUIT));
  g.action = ChildRect(dialog, GetDlgItem(dialog, IDC_ACTION));
  return g;
}

// The work area is the screen without the taskbar. One pixel of tolerance allows for whole-number
// rounding: a window 801 wide in an area of 1024 lands at 111, with its middle at 511.5 instead of
// 512.
void ExpectCentred(const RECT& window) {
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_NEAR((window.left + window.right) / 2.0, (area.left + area.right) / 2.0, 1.0);
  EXPECT_NEAR((window.top + window.bottom) / 2.0, (area.top + area.bottom) / 2.0, 1.0);
}

// FALSE for every message leaves all handling to the platform, so the template is measured
// unaltered.
INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The dialog as the platform builds it from Autorun.exe's own template, before any change.
Geometry TemplateGeometry() {
  Geometry g = {};
  // Loaded as data only: the resources can be read and none of the launcher's code runs.
  HMODULE exe = LoadLibraryExA(AutorunExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC r = FindResourceA(exe, MAKEINTRESOURCEA(IDD_AUTORUN_DIALOG), RT_DIALOG);
  auto* t = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(exe, r)));
  // The template memory belongs to the loaded module, so the dialog has to be created before
  // FreeLibrary. If creation fails, the geometry stays all zero.
  HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t, nullptr, &NoDialogProc, 0);
  if (dialog) {
    g = Measure(dialog);
    DestroyWindow(dialog);
  }
  FreeLibrary(exe);
  return g;
}

TEST_F(LauncherDisc, WindowTakesThePictureSizeAndPlacesTheButtons) {
  const Geometry t = TemplateGeometry();
  // Stops here if the template dialog could not be built, since a zero size would make the
  // comparisons below meaningless.
  ASSERT_GT(t.client.right, 0);
  const struct {
    int width, height;
    std::vector<std::string> keys;
    // What the launcher should have understood from `keys`. In the last case "40px" counts as 40,
    // while "-5" is rejected and leftlaunch keeps its default.
    LauncherSettings positions;
  } cases[] = {
      {640, 480, {}, {}},
      {500, 300, {}, {}},
      {int(t.client.right), int(t.client.bottom), {}, {}},  // the template's own size
      {640, 480, {"leftquit=700"}, [] { LauncherSettings s; s.leftquit = 700; return s; }()},
      {640, 480, {"topquit=50"}, [] { LauncherSettings s; s.topquit = 50; return s; }()},
      {640, 480, {"topquit=1000"}, [] { LauncherSettings s; s.topquit = 1000; return s; }()},
      {640, 480, {"topquit=20", "leftquit=30", "toplaunch=40px", "leftlaunch=-5"},
       [] { LauncherSettings s; s.topquit = 20; s.leftquit = 30; s.toplaunch = 40; return s; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                 (c.keys.empty() ? "" : c.keys[0]));
    MakeDisc(c.keys, c.width, c.height);
    auto launcher = Start();
    HWND dialog = launcher->WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    // The size and centring must already be right when the dialog first becomes visible; only the
    // button positions are given time.
    Geometry g = Measure(dialog);
    EXPECT_EQ(g.client.right, c.width);
    EXPECT_EQ(g.client.bottom, c.height);
    ExpectCentred(g.window);
    if (c.width == t.client.right && c.height == t.client.bottom) {
      EXPECT_TRUE(EqualRect(&g.window, &t.window)) << "neither resized nor moved";
    }
    // Button sizes are measured, not written down, because dialog units turn into pixels according
    // to the font. Both buttons must be equally wide, as the layout is given one size for the two.
    const int w = g.action.right - g.action.left, h = g.action.bottom - g.action.top;
    EXPECT_EQ(g.quit.right - g.quit.left, w);
    const ButtonPlaces expected = LayoutButtons(c.width, c.height, w, h, c.positions);
    // The layout runs on the first background erase, which may follow the showing.
    WaitUntil([&] {
      g = Measure(dialog);
      return g.quit.left == expected.quit.x && g.action.left == expected.action.x &&
             g.quit.top == expected.quit.y && g.action.top == expected.action.y;
    }, 5000);
    // Repeats the comparison made while waiting, so that after a timeout the report names the
    // coordinate that is wrong.
    EXPECT_EQ(g.quit.left, expected.quit.x);
    EXPECT_EQ(g.quit.top, expected.quit.y);
    EXPECT_EQ(g.action.left, expected.action.x);
    EXPECT_EQ(g.action.top, expected.action.y);
    ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
    EXPECT_EQ(launcher->WaitExit(), 0);
  }
}

TEST_F(LauncherDisc, MissingPictureWarnsWithItsPathAndKeepsTheTemplate) {
  // The zero size keeps MakeDisc from writing a picture, and nothing creates the Images folder
  // either.
  MakeDisc({"bitmap=Images\\Fond.bmp"}, 0, 0);
  auto launcher = Start();
  HWND box = launcher->WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  const ShownMessage m = AcknowledgeMessage(box);
  EXPECT_EQ(m.title, "Autorun");
  EXPECT_EQ(m.text, "'" + (disc / "Images\\Fond.bmp") + "' non trouv\xE9.");
  EXPECT_TRUE(IsLauncherDialog(m.owner)) << "owned by the dialog";
  HWND dialog = launcher->WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  // The dialog that owned the warning must be the one that stays, not a new one.
  EXPECT_EQ(dialog, m.owner);
  // A wrong layout would come with the first erase, after the warning: the geometry
  // departing from the template's.
  const Geometry t = TemplateGeometry();
  // Any single difference from the template counts, either in the client size or in a button's
  // rectangle.
  const auto laidOut = [&](const Geometry& g) {
    return g.client.right != t.client.right || g.client.bottom != t.client.bottom ||
           !EqualRect(&g.quit, &t.quit) || !EqualRect(&g.action, &t.action);
  };
  EXPECT_FALSE(ShowsWithin([&] { return laidOut(Measure(dialog)); }));
  // Measured once more so that a failure shows which value moved, which the watch above cannot
  // tell.
  const Geometry g = Measure(dialog);
  EXPECT_EQ(g.client.right, t.client.right);
  EXPECT_EQ(g.client.bottom, t.client.bottom);
  EXPECT_TRUE(EqualRect(&g.quit, &t.quit));
  EXPECT_TRUE(EqualRect(&g.action, &t.action));
  ExpectCentred(g.window);
  ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
  EXPECT_EQ(launcher->WaitExit(), 0);
}

// The caption follows the fixed name after " - ", which is absent without a caption. In the last
// case the outer blanks are trimmed and "100% %s" comes through literally, so it is not used as a
// format string.
TEST_F(LauncherDisc, TitleAndLabels) {
  const struct {
    std::vector<std::string> keys;
    const char* title;
    const char* action;
    const char* quit;
  } cases[] = {
      {{}, "Vernambrique Multimedia", "Installer", "Quitter"},
      {{"caption=Les Jardins"}, "Vernambrique Multimedia - Les Jardins", "Installer", "Quitter"},
      {{"caption= 100% %s ", "install=Installer le titre", "quit=Fin"},
       "Vernambrique Multimedia - 100% %s", "Installer le titre", "Fin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    MakeDisc(c.keys);
    auto launcher = Start();
    HWND dialog = launcher->WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(WindowText(dialog), c.title);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_ACTION)), c.action);
    EXPECT_EQ(WindowText(GetDlgItem(dialog, IDC_QUIT)), c.quit);
    ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
    EXPECT_EQ(launcher->WaitExit(), 0);
  }
}

// The start probe's record: its current directory, then its command line.
std::string StartedIn(const std::string& probe) {
  std::string record;
  // The record is read again until it has content, as the file may be missing or still empty. If
  // the probe never starts, the result is an empty string, which matches no expected directory.
  WaitUntil([&] { return !(record = ReadBytes(probe + ".started")).empty(); }, 10000);
  return record.substr(0, record.find('\n'));
}

TEST_F(LauncherDisc, EnterStartsTheTargetInItsDirectoryAndEnds) {
  TempFolder install;
  TempFolder withoutProgram;  // an installation whose program file is gone
  ASSERT_TRUE(CopyFileA(StartProbeExe().c_str(), (install / "Title.exe").c_str(), FALSE));
  CreateDirectoryA((disc / "Install").c_str(), nullptr);
  CreateDirectoryA((disc / "Mon Install").c_str(), nullptr);
  const struct {
    const char* name;
    std::vector<std::string> keys;
    // Also tells the cases apart by address: only with `&install` is the probe already in place as
    // Title.exe, while the others need it copied to the installer's path.
    const TempFolder* recorded;  // the installation directory in the registry, or none
    std::string probe, directory;
  } cases[] = {
      {"installer in a subfolder", {"installexe=Install\\Setup.exe"}, nullptr,
       disc / "Install\\Setup.exe", disc / "Install"},
      {"installer beside the launcher", {}, nullptr, disc / "Setup.exe", disc.path()},
      {"installer in a folder with a blank", {"installexe=Mon Install\\Setup.exe"}, nullptr,
       disc / "Mon Install\\Setup.exe", disc / "Mon Install"},
      {"installed title", {}, &install, install / "Title.exe", install.path()},
      {"program missing: the installer", {}, &withoutProgram, disc / "Setup.exe", disc.path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, RegKey().c_str());
    if (c.recorded) Register({{"path", c.recorded->path()}});
    if (c.recorded != &install) {
      ASSERT_TRUE(CopyFileA(StartProbeExe().c_str(), c.probe.c_str(), FALSE));
    }
    // Two cases use the same Setup.exe, so a record from the earlier one would satisfy the wait
    // before the new process has started.
    DeleteFileA((c.probe + ".started").c_str());
    MakeDisc(c.keys);
    auto launcher = Start();
    ASSERT_NE(launcher->WaitForDialog(), nullptr);
    ASSERT_TRUE(PressKey(launcher->tid(), VK_RETURN));
    EXPECT_EQ(launcher->WaitExit(), 0) << "the launcher ends after starting the target";
    EXPECT_EQ(StartedIn(c.probe), c.directory);
    // The path alone, quoted whole: no arguments, and blanks in it split nothing.
    const std::string record = ReadBytes(c.probe + ".started");
    // Read after StartedIn, which has waited for the record. Everything behind the first line must
    // be the quoted path and a line end, so an added argument would fail.
    EXPECT_EQ(record.substr(record.find('\n') + 1), "\"" + c.probe + "\"\n");
  }
}

TEST_F(LauncherDisc, EscapeQuitsWithoutStartingAnything) {
  // A working installer is put in place, so a wrong start would succeed and leave its record.
  ASSERT_TRUE(CopyFileA(StartProbeExe().c_str(), (disc / "Setup.exe").c_str(), FALSE));
  MakeDisc({});
  auto launcher = Start();
  ASSERT_NE(launcher->WaitForDialog(), nullptr);
  ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
  EXPECT_EQ(launcher->WaitExit(), 0);
  // An installer started by mistake writes this file once Wine has started it.
  EXPECT_FALSE(ShowsWithin([&] { return FileExists(disc / "Setup.exe.started"); }));
}

TEST_F(LauncherDisc, TargetThatCannotStartWarnsAndTheDialogStays) {
  MakeDisc({"installexe=Missing\\Setup.exe"});
  auto launcher = Start();
  HWND dialog = launcher->WaitForDialog();
  ASSERT_NE(dialog, nullptr);
  // The action button, clicked.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_ACTION, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_ACTION)));
  HWND box = launcher->WaitForMessageBox();
  ASSERT_NE(box, nullptr);
  const ShownMessage m = AcknowledgeMessage(box);
  EXPECT_EQ(m.title, "Autorun");
  // Unlike the picture warning, this text has a blank and a line break after the quoted path.
  EXPECT_EQ(m.text, "'" + (disc / "Missing\\Setup.exe") + "' \nnon trouv\xE9.");
  EXPECT_EQ(m.owner, dialog);
  // Both ways of going wrong are watched: the process ending, or the dialog being hidden or
  // destroyed.
  EXPECT_FALSE(ShowsWithin([&] { return !launcher->running() || !IsWindowVisible(dialog); }))
      << "the dialog did not stay after the warning";
  ASSERT_TRUE(PressKey(launcher->tid(), VK_ESCAPE));
  EXPECT_EQ(launcher->WaitExit(), 0);
}

// A launcher at the root of a drive: "D:\Setup.exe" starts with "D:" as its working
// directory, which is the drive's root. ctest maps a folder of the build tree as a drive
// (launcher.root_level_installer) and names it in KX_ROOT_DRIVE.
TEST(RootDrive, InstallerAtTheRootStartsInTheRoot) {
  char drive[8] = {};
  // Returns 0 when the variable is unset, which fails the test with the hint below instead of
  // skipping it.
  ASSERT_TRUE(GetEnvironmentVariableA("KX_ROOT_DRIVE", drive, sizeof drive))
      << "KX_ROOT_DRIVE is not set: run this as ctest's launcher.root_level_installer, which "
         "maps the drive";
  const std::string root = std::string(drive) + "\\";
  // The expected directory keeps its final backslash only at the root, where "D:" alone would mean
  // the current directory of that drive; "Install" has none.
  const struct { const char* installexe; std::string probe, directory; } cases[] = {
      {"installexe=Setup.exe", root + "Setup.exe", root},
      {"installexe=Install\\Setup.exe", root + "Install\\Setup.exe", root + "Install"},
  };
  // The result is not checked, because the folder may remain from an earlier run.
  CreateDirectoryA((root + "Install").c_str(), nullptr);
  ASSERT_TRUE(CopyFileA(AutorunExe().c_str(), (root + "Autorun.exe").c_str(), FALSE));
  // With a picture present no warning box comes up in front of the dialog and takes the Enter key.
  ASSERT_TRUE(WriteBytes(root + "Autorun.bmp", Bitmap(320, 240)));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installexe);
    ASSERT_TRUE(CopyFileA(StartProbeExe().c_str(), c.probe.c_str(), FALSE));
    DeleteFileA((c.probe + ".started").c_str());
    // This test has no fixture, so it names its own key and mutex. It never creates the key, and
    // the launcher therefore offers the installer.
    ASSERT_TRUE(WriteBytes(root + "autorun.inf",
                           Inf({"program=Title.exe", "regkey=Software\\KxLauncherTests\\Root",
                                "mutex=KX_LAUNCHER_TEST_ROOT", c.installexe})));
    LauncherProcess launcher(root + "Autorun.exe", "");
    ASSERT_NE(launcher.WaitForDialog(), nullptr);
    ASSERT_TRUE(PressKey(launcher.tid(), VK_RETURN));
    EXPECT_EQ(launcher.WaitExit(), 0);
    EXPECT_EQ(StartedIn(c.probe), c.directory);
  }
}

}  // namespace
}  // namespace kx::test
