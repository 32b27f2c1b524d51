// Autorun.exe meeting faults of the disc, the registry and the machine, under Wine: real
// processes, files, keys and windows. Each case ends in what the launcher's rules give (a
// message with its text and icon, the dialog, or silence), and none may crash or hang.
// Every row prints "fault-table: case | expected | observed" for the reliability report.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "launcher_harness.h"
#include "test_inf.h"
#include "resource.h"
#include "scoped_win.h"
#include "test_folder.h"
#include "test_paths.h"
#include "win32_testkit.h"

namespace kx::test {
namespace {

const char kRegRoot[] = "Software\\KxLauncherFaults";
const char kNotFound[] = "non trouv\xE9.";

// A launcher started quoted, as AutoPlay does, from another directory; optionally held
// suspended so that the test can act between its creation and its first instruction.
using Launcher = testkit::ChildProcess;
std::unique_ptr<Launcher> StartLauncher(const std::string& exe, const std::string& cwd,
                                        bool suspended = false) {
  return std::make_unique<Launcher>(exe, "\"" + exe + "\"", cwd, suspended ? CREATE_SUSPENDED : 0);
}

// The icon of a message box of another process, told by its colours on the screen (Wine
// does not hand icons across processes): the error icon is red, the warning icon yellow.
std::string IconOf(HWND box) {
  HWND icon = nullptr;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        IsWindowVisible(c))
      icon = c;
  if (!icon) return "no icon";
  int red = 0, yellow = 0, blue = 0;
  testkit::WaitUntil([&] {
    red = yellow = blue = 0;
    for (uint32_t p : testkit::ReadScreen(testkit::ClientRectOnScreen(icon))) {
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 150 && g < 100 && b < 100) ++red;
      if (r > 180 && g > 150 && b < 100) ++yellow;
      if (b > 150 && r < 100) ++blue;
    }
    return red + yellow + blue > 40;  // painted
  }, 3000);
  if (red > 2 * (yellow + blue)) return "error";
  if (yellow > 2 * (red + blue)) return "warning";
  return "icon r" + std::to_string(red) + " y" + std::to_string(yellow) + " b" + std::to_string(blue);
}

INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The client size of the launcher's dialog as its template alone makes it.
SIZE TemplateClientSize() {
  SIZE size = {};
  HMODULE exe = LoadLibraryExA(AutorunExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC r = FindResourceA(exe, MAKEINTRESOURCEA(IDD_AUTORUN_DIALOG), RT_DIALOG);
  auto* t = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(exe, r)));
  if (HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t, nullptr, &NoDialogProc, 0)) {
    RECT client;
    GetClientRect(dialog, &client);
    size = {client.right, client.bottom};
    DestroyWindow(dialog);
  }
  FreeLibrary(exe);
  return size;
}

// The words of the fault table.
std::string Error(const std::string& text) { return "error \"" + text + "\""; }
std::string Warning(const std::string& text) { return "warning \"" + text + "\""; }
std::string DialogOf(int width, int height, const std::string& label) {
  return "dialog " + std::to_string(width) + "x" + std::to_string(height) + " \"" + label + "\"";
}
std::string Then(const std::string& a, const std::string& b) { return a + " -> " + b; }
std::string Exit(long status) { return "exit " + std::to_string(status); }

void Replace(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); !from.empty() && at != std::string::npos;
       at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// Follows a launcher to its end and tells what it showed: each message box (read, then
// acknowledged), the dialog (measured, then quit with Escape), and the exit status. The
// disc's folder reads as <disc> so that rows do not depend on where the test ran.
std::string Follow(const Launcher& launcher, const std::string& discPath,
                   DWORD firstWindowMs = 10000) {
  std::string seen;
  auto add = [&](const std::string& what) { seen = seen.empty() ? what : Then(seen, what); };
  for (int shown = 0; shown < 4; ++shown) {
    HWND box = nullptr, dialog = nullptr;
    testkit::WaitUntil([&] {
      for (HWND w : TopWindowsOf(launcher.pid())) {
        if (!IsWindowVisible(w)) continue;
        if (IsMessageBox(w)) box = w;
        else if (IsLauncherDialog(w)) dialog = w;
      }
      return box || dialog || !launcher.running();
    }, shown ? 10000 : firstWindowMs);
    if (box) {
      std::string text = MessageText(box);
      Replace(text, discPath, "<disc>");
      add(IconOf(box) + " \"" + text + "\"" + (GetWindow(box, GW_OWNER) ? " (owned)" : ""));
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      testkit::WaitUntil([&] { return !IsWindow(box); }, 5000);
      continue;
    }
    if (dialog) {
      RECT client;
      GetClientRect(dialog, &client);
      add(DialogOf(client.right, client.bottom, WindowText(GetDlgItem(dialog, IDC_ACTION))));
      if (!PressKey(launcher.tid(), VK_ESCAPE)) add("no focus for Escape");
    }
    break;
  }
  const long status = launcher.WaitExit();
  add(status == -1 ? "still running" : Exit(status));
  return seen;
}

void Row(const std::string& name, const std::string& expected, const std::string& observed) {
  std::printf("fault-table: %s | %s | %s\n", name.c_str(), expected.c_str(), observed.c_str());
  std::fflush(stdout);
}

class LauncherFaults : public ::testing::Test {
 protected:
  void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRegRoot); }

  std::string Name() const {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string RegKey() const { return std::string(kRegRoot) + "\\" + Name(); }
  std::string MutexName() const { return "KX_LAUNCHER_FAULTS_" + Name(); }

  // Autorun.exe, autorun.inf with a key and a mutex name of this test's own, and the
  // picture's bytes as Autorun.bmp (none when empty).
  void MakeDisc(const std::string& picture = Bitmap(320, 240)) {
    ASSERT_TRUE(CopyFileA(AutorunExe().c_str(), (disc / "Autorun.exe").c_str(), FALSE));
    ASSERT_TRUE(WriteBytes(disc / "autorun.inf",
                           Inf({"program=Title.exe", "regkey=" + RegKey(), "mutex=" + MutexName()})));
    DeleteFileA((disc / "Autorun.bmp").c_str());
    if (!picture.empty()) {
      ASSERT_TRUE(WriteBytes(disc / "Autorun.bmp", picture));
    }
  }

  std::unique_ptr<Launcher> Start(bool suspended = false) {
    auto launcher = StartLauncher(disc / "Autorun.exe", elsewhere.path(), suspended);
    EXPECT_TRUE(launcher->started());
    return launcher;
  }
  std::string Follow(const Launcher& launcher, DWORD firstWindowMs = 10000) const {
    return test::Follow(launcher, disc.path(), firstWindowMs);
  }

  TempFolder disc;
  TempFolder elsewhere;
};

// Changes the rights on a key of the test's own; the key keeps WRITE_DAC for whoever sets
// them back, so that TearDown can still delete it.
void SetKeyRights(const std::string& key, const char* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr));
  win::UniqueRegKey open;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, WRITE_DAC, open.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegSetKeySecurity(open.get(), DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
  LocalFree(sd);
}

// ---- the registry ----

TEST_F(LauncherFaults, RegistryKeyThatCannotBeReadGivesTheInstallerWithoutAMessage) {
  TempFolder installed;
  ASSERT_TRUE(WriteBytes(installed / "Title.exe", "MZ"));
  const std::string dir = installed.path();
  const std::string multi = dir + std::string(1, '\0') + "Z:\\elsewhere" + std::string(2, '\0');
  const struct {
    const char* name;
    DWORD type;
    std::string data;  // the bytes of "path", stored exactly
    bool denied;       // the key refuses reading to everyone
    const char* label;
  } cases[] = {
      {"key denied to everyone", REG_SZ, dir + '\0', true, "Installer"},
      {"path of type REG_DWORD", REG_DWORD, "AAAA", false, "R\xE9installer"},
      {"path of type REG_MULTI_SZ", REG_MULTI_SZ, multi, false, "Lancer"},
      {"path of no bytes", REG_SZ, "", false, "R\xE9installer"},
      {"path of 256 bytes without NUL", REG_BINARY, std::string(256, 'A'), false, "R\xE9installer"},
      {"path of 257 bytes without NUL", REG_BINARY, std::string(257, 'A'), false, "Installer"},
  };
  MakeDisc();
  const SIZE picture = {320, 240};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, RegKey().c_str());
    {
      win::UniqueRegKey key;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, RegKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, key.out(), nullptr), ERROR_SUCCESS);
      ASSERT_EQ(RegSetValueExA(key.get(), "path", 0, c.type,
                               reinterpret_cast<const BYTE*>(c.data.data()), DWORD(c.data.size())),
                ERROR_SUCCESS);
    }
    if (c.denied) {
      SetKeyRights(RegKey(), "D:P(A;;RCWD;;;WD)");
      win::UniqueRegKey probe;
      EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, RegKey().c_str(), 0, KEY_READ, probe.out()),
                ERROR_ACCESS_DENIED) << "the key was readable: the case proves less";
    }
    auto launcher = Start();
    const std::string observed = Follow(*launcher);
    const std::string expected = Then(DialogOf(picture.cx, picture.cy, c.label), Exit(0));
    Row(std::string("registry: ") + c.name, expected, observed);
    EXPECT_EQ(observed, expected);
    if (c.denied) SetKeyRights(RegKey(), "D:(A;;KA;;;WD)");
  }
}

// ---- the background picture ----

// A valid 24-bit picture with one of its header fields (at `offset`, `size` bytes) changed.
std::string WithField(std::string bmp, int offset, int size, std::uint32_t value) {
  for (int i = 0; i < size; ++i) bmp[offset + i] = char(value >> (8 * i));
  return bmp;
}

// What the rule gives for a picture file: one whose pixel rows run past the end of the file
// (`cutShort`) is warned about without the platform seeing it; for the others the platform's
// LoadImageA decides whether it is a picture at all: one that loads sizes the dialog, one that
// does not is warned about.
std::string PictureOutcome(const std::string& path, const std::string& shownPath, SIZE templ,
                           bool cutShort) {
  const std::string warned = Then(Then(Warning("'" + shownPath + "' " + kNotFound) + " (owned)",
                                       DialogOf(templ.cx, templ.cy, "Installer")),
                                  Exit(0));
  if (cutShort) return warned;
  win::UniqueBitmap picture(static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
  if (!picture) return warned;
  BITMAP size = {};
  GetObjectA(picture.get(), sizeof size, &size);
  return Then(DialogOf(size.bmWidth, size.bmHeight, "Installer"), Exit(0));
}

// Broken pictures: whatever the platform makes of them, the launcher follows its rule
// without a crash or a hang. Files that are no picture at all, and pictures whose rows run past
// the end of the file, must be warned about.
TEST_F(LauncherFaults, BrokenOrForeignPictureFollowsTheRule) {
  const std::string good = Bitmap(320, 240);
  const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(200, '\x11');
  const struct {
    const char* name;
    std::string bytes;
    bool noPicture;  // must give the warning, the platform making no picture of it
    bool cutShort;   // its rows run past the end of the file: must give the warning
  } cases[] = {
      {"header alone, no pixels", good.substr(0, 54), false, true},
      {"cut inside the header", good.substr(0, 30), false, true},
      {"half of the pixels", good.substr(0, 54 + (good.size() - 54) / 2), false, true},
      {"cut at a page boundary", good.substr(0, 4096), false, true},
      {"pixel offset past the end", WithField(good, 10, 4, 0x7FFFFFF0), false, true},
      {"7 bits a pixel", WithField(good, 28, 2, 7), false, false},
      {"RLE8 on 24 bits, header alone", WithField(good, 30, 4, 1).substr(0, 54), false, false},
      {"width 0", WithField(good, 18, 4, 0), false, false},
      {"width 2^31-1", WithField(good, 18, 4, 0x7FFFFFFF), false, true},
      {"header size 0", WithField(good, 14, 4, 0), false, false},
      {"a PNG file", png, true, false},
      {"a text file", "[vernambrique]\r\nprogram=Title.exe\r\n", true, false},
      {"an empty file", std::string(), true, false},
  };
  const SIZE templ = TemplateClientSize();
  ASSERT_GT(templ.cx, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDisc(good);
    ASSERT_TRUE(WriteBytes(disc / "Autorun.bmp", c.bytes));
    const std::string expected =
        PictureOutcome(disc / "Autorun.bmp", "<disc>\\Autorun.bmp", templ, c.cutShort);
    if (c.noPicture) {
      EXPECT_EQ(expected.rfind("warning", 0), 0u) << "the platform made a picture of it";
    }
    auto launcher = Start();
    const std::string observed = Follow(*launcher);
    Row(std::string("picture: ") + c.name, expected, observed);
    EXPECT_EQ(observed, expected);
  }
}

TEST_F(LauncherFaults, PictureThatIsADirectoryWarns) {
  MakeDisc("");
  ASSERT_TRUE(CreateDirectoryA((disc / "Autorun.bmp").c_str(), nullptr));
  const SIZE templ = TemplateClientSize();
  auto launcher = Start();
  const std::string observed = Follow(*launcher);
  const std::string expected =
      Then(Then(Warning("'<disc>\\Autorun.bmp' " + std::string(kNotFound)) + " (owned)",
                DialogOf(templ.cx, templ.cy, "Installer")),
           Exit(0));
  Row("picture: a directory", expected, observed);
  EXPECT_EQ(observed, expected);
}

// ---- the settings file ----

TEST_F(LauncherFaults, SettingsFileThatCannotBeReadEndsWithTheError) {
  const std::string cannotOpen = Then(Error("Autorun.inf " + std::string(kNotFound)), Exit(1));
  const struct {
    const char* name;
    DWORD access, share;  // how another process holds the file; 0, 0: it does not
    bool lockAll;         // and locks its whole content
    bool directory;       // autorun.inf is a directory
    DWORD releaseMs;      // the other process lets go after this long; 0: it does not
    std::string expected;
  } cases[] = {
      {"a directory", 0, 0, false, true, 0, cannotOpen},
      {"held open for reading without sharing", GENERIC_READ, 0, false, false, 0, cannotOpen},
      {"held open for writing, reading shared", GENERIC_WRITE, FILE_SHARE_READ, false, false, 0,
       cannotOpen},
      {"locked whole by another process", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true,
       false, 0, cannotOpen},
      // As another launcher reads it: held alone for a moment, then let go.
      {"held without sharing for 300 ms", GENERIC_READ, 0, false, false, 300,
       Then(DialogOf(320, 240, "Installer"), Exit(0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDisc();
    win::UniqueHandle held;
    if (c.directory) {
      ASSERT_TRUE(DeleteFileA((disc / "autorun.inf").c_str()));
      ASSERT_TRUE(CreateDirectoryA((disc / "autorun.inf").c_str(), nullptr));
    } else if (c.access) {
      held.reset(CreateFileA((disc / "autorun.inf").c_str(), c.access, c.share, nullptr,
                             OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held);
      if (c.lockAll) {
        ASSERT_TRUE(LockFile(held.get(), 0, 0, MAXDWORD, 0));
      }
    }
    auto launcher = Start();
    if (c.releaseMs) {
      Sleep(c.releaseMs);
      held.reset();
    }
    const std::string observed = Follow(*launcher);
    Row(std::string("autorun.inf: ") + c.name, c.expected, observed);
    EXPECT_EQ(observed, c.expected);
    held.reset();
    if (c.directory) RemoveDirectoryA((disc / "autorun.inf").c_str());
  }
}

// Settings files at and past the size the launcher reads (kSettingsFileLimit): up to it the
// launcher reads them, past it they count as unreadable; never the end of the process for
// want of memory (a file of 550 MB once ended the launcher in its abort handler).
TEST_F(LauncherFaults, SettingsFileLargerThanTheLauncherReads) {
  const std::string cannotRead = Then(Error("Autorun.inf " + std::string(kNotFound)), Exit(1));
  const struct {
    const char* name;
    unsigned long long bytes;
    bool sparse;  // a hole of NULs after the keys (only its size matters), else text throughout
    std::string expected;
  } cases[] = {
      {"the limit exactly", kSettingsFileLimit, true, Then(DialogOf(320, 240, "Installer"), Exit(0))},
      {"one byte past the limit", kSettingsFileLimit + 1ull, true, cannotRead},
      {"550 MB of text", 550ull << 20, false, cannotRead},
      {"3 GB", 3ull << 30, true, cannotRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDisc();
    {
      win::UniqueHandle file(CreateFileA((disc / "autorun.inf").c_str(), GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(file);
      if (c.sparse) {
        LARGE_INTEGER end;
        end.QuadPart = LONGLONG(c.bytes);
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
      } else {
        // Comment lines: nothing in them is a key.
        ASSERT_NE(SetFilePointer(file.get(), 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
        std::string chunk;
        while (chunk.size() < (4u << 20)) chunk += "; x x x x x x x x x x x x x x x x x x x x\r\n";
        for (unsigned long long done = 0; done < c.bytes; done += chunk.size()) {
          DWORD written = 0;
          ASSERT_TRUE(WriteFile(file.get(), chunk.data(), DWORD(chunk.size()), &written, nullptr));
        }
      }
    }
    auto launcher = Start();
    const std::string observed = Follow(*launcher);
    Row(std::string("autorun.inf: ") + c.name, c.expected, observed);
    EXPECT_EQ(observed, c.expected);
    ASSERT_TRUE(DeleteFileA((disc / "autorun.inf").c_str()));
  }
}

// ---- many launchers at once ----

// The launchers' top-level windows, visible ones only, by launcher.
struct Sighting {
  std::vector<int> dialogs, boxes, others;  // launcher indexes, one entry per window
  std::vector<HWND> boxWindows;
};
Sighting VisibleWindowsOf(const std::vector<std::unique_ptr<Launcher>>& launchers) {
  Sighting s;
  for (std::size_t i = 0; i < launchers.size(); ++i)
    for (HWND w : TopWindowsOf(launchers[i]->pid())) {
      if (!IsWindowVisible(w)) continue;
      if (IsLauncherDialog(w)) s.dialogs.push_back(int(i));
      else if (IsMessageBox(w)) s.boxes.push_back(int(i)), s.boxWindows.push_back(w);
      else s.others.push_back(int(i));
    }
  return s;
}

// Twenty launchers made suspended and released together, so that they race for the name
// from the same instant: exactly one shows the dialog, every other one ends at once
// without any window. Rounds repeat the race.
TEST_F(LauncherFaults, TwentyLaunchersAtOnceShowExactlyOneDialog) {
  constexpr int kLaunchers = 20, kRounds = 3;
  MakeDisc();
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<std::unique_ptr<Launcher>> launchers;
    for (int i = 0; i < kLaunchers; ++i) launchers.push_back(Start(true));
    const DWORD start = GetTickCount();
    for (const auto& l : launchers) l->Resume();

    // Settled: every launcher has ended or shows a window (its dialog, or a message).
    std::vector<bool> sawWindow(kLaunchers, false);
    std::vector<int> showing;
    std::set<std::string> messages;
    int ended = 0, withBox = 0;
    const bool settled = testkit::WaitUntil([&] {
      const Sighting s = VisibleWindowsOf(launchers);
      for (int i : s.dialogs) sawWindow[i] = true;
      for (int i : s.others) sawWindow[i] = true;
      for (int i : s.boxes) sawWindow[i] = true;
      for (HWND box : s.boxWindows) messages.insert(MessageText(box));
      showing = s.dialogs;
      withBox = int(s.boxes.size());
      ended = 0;
      for (const auto& l : launchers) ended += l->running() ? 0 : 1;
      return ended + int(showing.size()) + withBox >= kLaunchers;
    }, 60000);
    const DWORD settleMs = GetTickCount() - start;
    std::string texts;
    for (const std::string& m : messages) texts += " \"" + m + "\"";
    std::printf("twenty-launchers: round %d: started %d, dialogs %zu, message boxes %d%s, "
                "ended %d, settled in %lu ms\n",
                round, kLaunchers, showing.size(), withBox, texts.c_str(), ended, settleMs);
    std::fflush(stdout);
    ASSERT_TRUE(settled) << "not settled within 60 s: " << ended << " ended, " << showing.size()
                         << " dialogs, " << withBox << " message boxes";
    EXPECT_EQ(withBox, 0) << "messages:" << texts;
    ASSERT_EQ(showing.size(), 1u) << "exactly one dialog";
    const int shown = showing[0];
    for (int i = 0; i < kLaunchers; ++i) {
      if (i == shown) continue;
      EXPECT_EQ(launchers[i]->WaitExit(0), 0) << "launcher " << i;
      EXPECT_FALSE(sawWindow[i]) << "launcher " << i << " showed a window";
    }
    ASSERT_TRUE(PressKey(launchers[shown]->tid(), VK_ESCAPE));
    EXPECT_EQ(launchers[shown]->WaitExit(), 0);
  }
}

// The name in use by an object of another kind: no mutex can be made under it (a null
// handle), and the launcher ends without a word, as when the name is held.
TEST_F(LauncherFaults, NameTakenByAnEventEndsSilently) {
  MakeDisc();
  win::UniqueHandle event(CreateEventA(nullptr, TRUE, FALSE, MutexName().c_str()));
  ASSERT_TRUE(event);
  auto launcher = Start();
  const std::string observed = Follow(*launcher);
  Row("mutex name taken by an event", Exit(0), observed);
  EXPECT_EQ(observed, Exit(0));
}

// ---- the title's window appearing while the launcher starts ----

LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// A top-level window such as the running title shows, made by this test process.
class TitleWindow {
 public:
  TitleWindow() {
    static const ATOM atom = [] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = &PlainWindowProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.lpszClassName = "KxProjectorWindow";
      return RegisterClassA(&wc);
    }();
    (void)atom;
    hwnd_ = CreateWindowExA(0, "KxProjectorWindow", "Title", WS_OVERLAPPED, 0, 0, 80, 60, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~TitleWindow() { DestroyWindow(hwnd_); }
  TitleWindow(const TitleWindow&) = delete;
  TitleWindow& operator=(const TitleWindow&) = delete;
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

TEST_F(LauncherFaults, TitleWindowAppearingWhileTheLauncherStarts) {
  MakeDisc();
  const std::string silent = Exit(0);
  const std::string dialog = Then(DialogOf(320, 240, "Installer"), Exit(0));
  {
    SCOPED_TRACE("window made just before the launcher");
    TitleWindow window;
    ASSERT_NE(window.get(), nullptr);
    auto launcher = Start();
    const std::string observed = Follow(*launcher);
    Row("title window made just before the launcher starts", silent, observed);
    EXPECT_EQ(observed, silent);
  }
  {
    SCOPED_TRACE("window made between the launcher's creation and its first instruction");
    auto launcher = Start(true);
    TitleWindow window;
    ASSERT_NE(window.get(), nullptr);
    launcher->Resume();
    const std::string observed = Follow(*launcher);
    Row("title window made just after the launcher's process is made", silent, observed);
    EXPECT_EQ(observed, silent);
  }
  {
    // The window search follows the claim of the name at once: a window made the moment the
    // name exists races with it. Either outcome is sound; two windows or a message are not.
    int silentEnds = 0, dialogs = 0;
    constexpr int kTries = 5;
    for (int t = 0; t < kTries; ++t) {
      SCOPED_TRACE("window made as the name is claimed, try " + std::to_string(t));
      auto launcher = Start();
      ASSERT_TRUE(testkit::WaitUntil([&] {
        win::UniqueHandle name(OpenMutexA(SYNCHRONIZE, FALSE, MutexName().c_str()));
        return static_cast<bool>(name) || !launcher->running();
      }, 10000));
      TitleWindow window;
      const std::string observed = Follow(*launcher);
      EXPECT_TRUE(observed == silent || observed == dialog) << observed;
      silentEnds += observed == silent;
      dialogs += observed == dialog;
    }
    Row("title window made the moment the launcher claims its name (" + std::to_string(kTries) +
            " tries)",
        "silent end or the dialog, never both",
        std::to_string(silentEnds) + " silent ends, " + std::to_string(dialogs) + " dialogs");
  }
  {
    SCOPED_TRACE("window made once the dialog shows");
    auto launcher = Start();
    HWND shown = nullptr;
    ASSERT_TRUE(testkit::WaitUntil([&] {
      for (HWND w : TopWindowsOf(launcher->pid()))
        if (IsLauncherDialog(w) && IsWindowVisible(w)) shown = w;
      return shown != nullptr || !launcher->running();
    }, 10000));
    ASSERT_NE(shown, nullptr);
    TitleWindow window;
    // The wrong reactions to the new window: ending, or hiding the dialog.
    EXPECT_FALSE(ShowsWithin([&] { return !launcher->running() || !IsWindowVisible(shown); }))
        << "the launcher reacted to the title's window made after its dialog";
    const std::string observed = Follow(*launcher);
    Row("title window made once the dialog shows", dialog, observed);
    EXPECT_EQ(observed, dialog);
  }
}

// ---- a read-only disc ----

// A disc folder that nothing can be written to, as on a pressed disc. ctest makes it
// around launcher.readonly_disc (immutable for root, without write permission otherwise)
// and names it in KX_READONLY_DISC.
TEST(ReadOnlyDisc, ShowsTheDialogAndWritesNothing) {
  char dir[MAX_PATH] = {};
  ASSERT_TRUE(GetEnvironmentVariableA("KX_READONLY_DISC", dir, sizeof dir))
      << "KX_READONLY_DISC is not set: run this as ctest's launcher.readonly_disc, which makes "
         "the folder";
  const std::string disc = dir;
  {
    win::UniqueHandle probe(CreateFileA((disc + "\\probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, 0, nullptr));
    win::UniqueHandle settings(CreateFileA((disc + "\\autorun.inf").c_str(), GENERIC_WRITE, 0,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_FALSE(probe) << "the folder takes new files: not a read-only disc";
    ASSERT_FALSE(settings) << "autorun.inf can be written: not a read-only disc";
  }
  auto listing = [&] {
    std::string names;
    WIN32_FIND_DATAA d;
    HANDLE f = FindFirstFileA((disc + "\\*").c_str(), &d);
    if (f == INVALID_HANDLE_VALUE) return names;
    do names += std::string(d.cFileName) + ";"; while (FindNextFileA(f, &d));
    FindClose(f);
    return names;
  };
  const std::string before = listing();
  TempFolder elsewhere;
  auto launcher = StartLauncher(disc + "\\Autorun.exe", elsewhere.path());
  ASSERT_TRUE(launcher->started());
  const std::string observed = Follow(*launcher, disc);
  const std::string expected = Then(DialogOf(320, 240, "Installer"), Exit(0));
  Row("read-only disc folder", expected, observed);
  EXPECT_EQ(observed, expected);
  EXPECT_EQ(listing(), before);
}

}  // namespace
}  // namespace kx::test
