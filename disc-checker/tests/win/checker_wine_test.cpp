// The checker against Autorun.exe under Wine: the same folder run through both, what the
// checker prints is what the launcher shows (message, title, labels, sizes, places).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ansi_text.h"
#include "dialog_metrics.h"
#include "disc_folder.h"
#include "install_probe_win.h"
#include "launcher_harness.h"
#include "report.h"
#include "resource.h"
#include "test_folder.h"
#include "test_inf.h"
#include "win32_testkit.h"

namespace kx::check {
namespace {

using namespace kx::test;

const char kRegRoot[] = "Software\\KxDiscCheckerTests";

// A path of the build machine as Wine sees it: /a/b is Z:\a\b.
std::string WinePath(std::string unixPath) {
  for (char& c : unixPath)
    if (c == '/') c = '\\';
  return "Z:" + unixPath;
}
std::string AutorunExe() { return WinePath(KX_AUTORUN_EXE); }

// What check-disc.exe prints for `dir`, run as its own process.
std::string RunCheckDisc(const std::string& dir, const std::string& outFile, DWORD* status) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return {};
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::string commandLine = "\"" + WinePath(KX_CHECK_DISC_EXE) + "\" --json --launcher-dir \"" +
                            dir + "\\\\\" \"" + dir + "\"";
  PROCESS_INFORMATION pi = {};
  const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE,
                                      0, nullptr, nullptr, &si, &pi);
  CloseHandle(out);
  if (!started) return {};
  WaitForSingleObject(pi.hProcess, 30000);
  GetExitCodeProcess(pi.hProcess, status);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Standard output is a text stream on Windows: each line ends with CR LF there. The
  // report itself holds no CR (control bytes are escaped).
  std::string printed = ReadBytes(outFile), lines;
  for (char c : printed)
    if (c != '\r') lines += c;
  return lines;
}

struct ShownMessage {
  std::string text;
  UINT icon = 0;
};

ShownMessage Acknowledge(HWND box) {
  ShownMessage m{MessageText(box), 0};
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box); }, 5000);
  return m;
}

std::string Installed(const std::string& name) { return std::string(kRegRoot) + "\\" + name; }

// A disc folder of autorun.inf (its registry key and mutex named by `tag`) and `picture` as
// Autorun.bmp, checked as the launcher in that folder will read it.
DiscReport PictureDisc(const TempFolder& folder, const std::string& tag, const std::string& picture) {
  if (!WriteBytes(folder / "autorun.inf", Inf({"program=Title.exe", "regkey=" + Installed(tag),
                                               "mutex=KX_CHECKER_" + tag})) ||
      !WriteBytes(folder / "Autorun.bmp", picture))
    return {};
  FileSystemDisc disc(folder.path());
  CheckOptions options;
  options.launcherDirectory = folder.path() + "\\";
  return CheckDisc(disc, options);
}

class CheckerAgainstLauncher : public ::testing::Test {
 protected:
  void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRegRoot); }

  // Runs both on the disc folder; `state` is the one the registry gives the launcher.
  // `seen` receives what the launcher showed, for the table the test prints.
  void Compare(InstallState state, std::string* seen = nullptr) {
    std::string ignored;
    std::string& shown = seen ? *seen : ignored;
    FileSystemDisc folder(disc.path());
    CheckOptions options;
    options.launcherDirectory = disc.path() + "\\";
    options.installProbe = &ProbeInstallation;
    const DiscReport report = CheckDisc(folder, options);
    if (report.loaded) {
      EXPECT_EQ(report.installKnown, state);
    }

    // The printed report is the one checked here.
    DWORD status = 99;
    const std::string printed = RunCheckDisc(disc.path(), elsewhere / "report.json", &status);
    EXPECT_EQ(printed, JsonReport(report, disc.path() + "/autorun.inf"));
    EXPECT_EQ(long(status), report.ExitStatus());

    ASSERT_TRUE(CopyFileA(AutorunExe().c_str(), (disc / "Autorun.exe").c_str(), FALSE));
    LauncherProcess launcher(disc / "Autorun.exe", elsewhere.path());
    ASSERT_TRUE(launcher.started());
    if (!report.loaded) {
      HWND box = launcher.WaitForMessageBox();
      ASSERT_NE(box, nullptr) << "the checker predicts " << report.message;
      const std::string text = Acknowledge(box).text;
      shown = "error \"" + ShowAnsi(text) + "\"";
      EXPECT_EQ(text, report.message);
      EXPECT_EQ(launcher.WaitExit(), 1);
      return;
    }
    ASSERT_TRUE(report.dialog);
    const DialogPrediction& d = *report.dialog;
    if (!d.pictureLoads) {
      HWND box = launcher.WaitForMessageBox();
      ASSERT_NE(box, nullptr);
      const std::string text = Acknowledge(box).text;
      shown = "warning \"" + ShowAnsi(text) + "\", then ";
      EXPECT_EQ(text, d.pictureMessage);
    }
    HWND dialog = launcher.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    {
      RECT inside;
      GetClientRect(dialog, &inside);
      shown += "dialog " + std::to_string(inside.right) + "x" + std::to_string(inside.bottom);
    }
    // The buttons are placed at the first erase of a dialog with a picture.
    const ActionPrediction& action = d.actions[int(state)];
    HWND actionButton = GetDlgItem(dialog, IDOK), quitButton = GetDlgItem(dialog, IDCANCEL);
    EXPECT_TRUE(WaitUntil([&] {
      const RECT a = ChildRect(dialog, actionButton);
      return a.left == action.button.at.x && a.top == action.button.at.y;
    }, 3000)) << "action button at " << ChildRect(dialog, actionButton).left << ", "
              << ChildRect(dialog, actionButton).top;
    EXPECT_EQ(WindowText(dialog), d.title);
    EXPECT_EQ(WindowText(actionButton), action.button.label);
    EXPECT_EQ(WindowText(quitButton), d.quit.label);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, d.clientWidth);
    EXPECT_EQ(client.bottom, d.clientHeight);
    const RECT q = ChildRect(dialog, quitButton);
    EXPECT_EQ(q.left, d.quit.at.x);
    EXPECT_EQ(q.top, d.quit.at.y);
    EXPECT_EQ(q.right - q.left, d.buttonWidth);
    EXPECT_EQ(q.bottom - q.top, d.buttonHeight);
    ASSERT_TRUE(PressKey(launcher.tid(), VK_ESCAPE));
    EXPECT_EQ(launcher.WaitExit(), 0);
  }

  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteBytes(disc / name, bytes));
  }

  TempFolder disc;
  TempFolder elsewhere;
};

// The sections and keys as an author may write them, traps included.
TEST_F(CheckerAgainstLauncher, SameRecordAsTheLauncher) {
  const struct {
    const char* name;
    std::string inf;
    int pictureWidth, pictureHeight;  // 0: no picture
  } cases[] = {
      {"clean",
       Inf({"program=Title.exe", "regkey=" + Installed("clean"), "caption=Les Jardins",
            "mutex=KX_CHECKER_clean"}),
       640, 480},
      {"traps",
       "caption=First line\r\n[autorun]\r\nopen=Autorun.exe\r\ncaption=Autorun section\r\n"
       "toplaunch=40\r\n[vernambrique]\r\nprogram=Title.exe\r\nregkey=" +
           Installed("traps") +
           "\r\n quit=Indented\r\n;install=Commented\r\nlaunch=Lancer le jeu\r\n"
           "caption=Second\r\nleftquit=30px\nleftlaunch=300\r\nmutex=KX_CHECKER_traps\r\n",
       500, 300},
      {"no picture",
       Inf({"program=Title.exe", "regkey=" + Installed("nopicture"), "bitmap=Images\\Fond.bmp",
            "mutex=KX_CHECKER_nopicture"}),
       0, 0},
      {"LF line ends", "[vernambrique]\nprogram=Title.exe\nregkey=K\n", 640, 480},
      {"UTF-16", std::string("\xFF\xFE[\0v\0]\0\r\0\n\0", 12), 640, 480},
      {"regkey empty", Inf({"program=Title.exe", "regkey="}), 640, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree(disc.path());
    CreateDirectoryA(disc.path().c_str(), nullptr);
    Write("autorun.inf", c.inf);
    Write("Setup.exe", "MZ");
    if (c.pictureWidth) Write("Autorun.bmp", Bitmap(c.pictureWidth, c.pictureHeight));
    Compare(InstallState::NotInstalled);
  }
}

// A picture file as the disc may hold it: WithField sets a little-endian header field.
std::string WithField(std::string bmp, int offset, int size, std::uint32_t value) {
  for (int i = 0; i < size; ++i) bmp[offset + i] = char(value >> (8 * i));
  return bmp;
}

// A bottom-up BMP of `bits` a pixel with a palette of `colours` grey entries where it has one,
// and pixels that vary; `compression` and `pixels` replace the plain ones.
std::string Picture(int w, int h, int bits, std::uint32_t compression = 0,
                    std::optional<std::string> pixels = std::nullopt) {
  const int colours = bits <= 8 ? 1 << bits : 0;
  const std::uint32_t stride = ((std::uint32_t(w) * bits + 31) / 32) * 4;
  std::string data = pixels ? *pixels : std::string(stride * std::uint32_t(h < 0 ? -h : h), '\0');
  if (!pixels)
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  std::string b(54 + 4 * colours, '\0');
  for (int c = 0; c < colours; ++c)
    for (int k = 0; k < 3; ++k) b[54 + 4 * c + k] = char(c * 255 / (colours - 1) / (k + 1));
  b[0] = 'B';
  b[1] = 'M';
  b = WithField(b, 2, 4, std::uint32_t(b.size() + data.size()));
  b = WithField(b, 10, 4, std::uint32_t(b.size()));
  b = WithField(b, 14, 4, 40);
  b = WithField(b, 18, 4, std::uint32_t(w));
  b = WithField(b, 22, 4, std::uint32_t(h));
  b = WithField(b, 26, 2, 1);
  b = WithField(b, 28, 2, std::uint32_t(bits));
  b = WithField(b, 30, 4, compression);
  b = WithField(b, 34, 4, std::uint32_t(data.size()));
  return b + data;
}

// The broken and unusual pictures and folders, each through the checker and the launcher;
// each case also names the finding the checker must give, and prints a row of the table
// "case | what the launcher showed | what the checker said".
TEST_F(CheckerAgainstLauncher, SamePictureAndFolderOutcomeAsTheLauncher) {
  const std::string good = Bitmap(320, 240);
  std::string rle8;
  for (int y = 0; y < 240; ++y) rle8 += std::string("\xFF\x05\x41\x09\x00\x00", 6);
  rle8 += std::string("\x00\x01", 2);
  std::string rle4;
  for (int y = 0; y < 240; ++y) rle4 += std::string("\xFF\x12\x41\x34\x00\x00", 6);
  rle4 += std::string("\x00\x01", 2);
  const struct {
    const char* name;
    std::optional<std::string> picture;  // nothing: Autorun.bmp is a folder
    const char* finding;                 // the checker's finding about it, "" none
    std::string inf = {};                // replaces the usual autorun.inf
    bool infFolder = false;              // autorun.inf is a folder
  } cases[] = {
      {"1 bit a pixel", Picture(320, 240, 1), ""},
      {"4 bits a pixel", Picture(320, 240, 4), ""},
      {"8 bits a pixel", Picture(320, 240, 8), ""},
      {"16 bits a pixel", Picture(320, 240, 16), ""},
      {"24 bits a pixel", good, ""},
      {"32 bits a pixel", Picture(320, 240, 32), ""},
      {"RLE8", Picture(320, 240, 8, 1, rle8), ""},
      {"RLE4", Picture(320, 240, 4, 2, rle4), ""},
      {"top-down", Picture(320, -240, 24), ""},
      // Rows that run past the end of the file: the launcher refuses the picture itself.
      {"header alone, 24-bit", good.substr(0, 54), "bitmap-unloadable"},
      {"header alone, 8-bit", Picture(320, 240, 8).substr(0, 54 + 1024), "bitmap-unloadable"},
      {"header alone, top-down 32-bit", Picture(320, -240, 32).substr(0, 54), "bitmap-unloadable"},
      {"half of the pixels, 24-bit", good.substr(0, 54 + (good.size() - 54) / 2), "bitmap-unloadable"},
      {"one byte short, 24-bit", good.substr(0, good.size() - 1), "bitmap-unloadable"},
      {"headers cut at 30 bytes", good.substr(0, 30), "bitmap-unloadable"},
      {"1-bit header alone", Picture(320, 240, 1).substr(0, 54 + 8), "bitmap-unloadable"},
      {"1-bit cut within its last page", Picture(320, 240, 1).substr(0, 9000), "bitmap-unloadable"},
      {"32-bit, a quarter of the pixels", Picture(320, 240, 32).substr(0, 54 + 320 * 60 * 4),
       "bitmap-unloadable"},
      {"16-bit bit-fields header alone", WithField(Picture(320, 240, 16), 30, 4, 3).substr(0, 54),
       "bitmap-unloadable"},
      {"4000 x 3000, no pixels", WithField(Picture(4000, 1, 24).substr(0, 54), 22, 4, 3000),
       "bitmap-unloadable"},
      // Not sized by rows: the platform draws what the stream holds, here nothing.
      {"RLE8 without its pixels", Picture(320, 240, 8, 1, std::string()), "bitmap-rle-cut"},
      {"7 bits a pixel", WithField(good, 28, 2, 7), "bitmap-broken"},
      {"7 bits a pixel, header alone", WithField(good, 28, 2, 7).substr(0, 54), "bitmap-broken"},
      {"RLE8 on 24 bits", WithField(good, 30, 4, 1), "bitmap-broken"},
      {"RLE8 on 24 bits, header alone", WithField(good, 30, 4, 1).substr(0, 54), "bitmap-broken"},
      {"width 0", WithField(good, 18, 4, 0), "bitmap-empty"},
      {"4000 x 3000, 1-bit", Picture(4000, 3000, 1), "bitmap-too-large"},
      {"65536 x 240", WithField(good, 18, 4, 65536), "bitmap-unloadable"},
      {"width 2^31-1", WithField(good, 18, 4, 0x7FFFFFFF), "bitmap-unloadable"},
      {"magic \"bm\"", "bm" + good.substr(2), "bitmap-unloadable"},
      {"header size 64", WithField(good, 14, 4, 64), "bitmap-unloadable"},
      {"an empty file", std::string(), "bitmap-unloadable"},
      {"a folder", std::nullopt, "bitmap-unloadable"},
      {"bitmap=NUL", good, "device-name",
       Inf({"program=Title.exe", "regkey=" + Installed("nul"), "bitmap=NUL",
            "mutex=KX_CHECKER_nul"})},
      {"autorun.inf empty", good, "launcher-message", std::string()},
      {"autorun.inf a folder", good, "no-autorun-inf", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTree(disc.path());
    CreateDirectoryA(disc.path().c_str(), nullptr);
    const std::string name = c.name;
    if (c.infFolder) {
      ASSERT_TRUE(CreateDirectoryA((disc / "autorun.inf").c_str(), nullptr));
    } else {
      Write("autorun.inf", c.inf.empty() && name != "autorun.inf empty"
                               ? Inf({"program=Title.exe", "regkey=" + Installed("picture"),
                                      "mutex=KX_CHECKER_picture"})
                               : c.inf);
    }
    Write("Setup.exe", "MZ");
    if (c.picture) Write("Autorun.bmp", *c.picture);
    else ASSERT_TRUE(CreateDirectoryA((disc / "Autorun.bmp").c_str(), nullptr));

    FileSystemDisc folder(disc.path());
    CheckOptions options;
    options.launcherDirectory = disc.path() + "\\";
    const DiscReport report = CheckDisc(folder, options);
    std::string said;
    for (const Finding& f : report.findings)
      if (f.code.rfind("bitmap-", 0) == 0 || f.code == "device-name" || f.code == "device-file" ||
          f.code == "no-autorun-inf" || f.code == "launcher-message")
        said += (said.empty() ? "" : ", ") + f.code;
    if (*c.finding) {
      EXPECT_NE(said.find(c.finding), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
    std::string shown;
    Compare(InstallState::NotInstalled, &shown);
    const DialogPrediction* d = report.dialog ? &*report.dialog : nullptr;
    const auto atDisc = [&](std::string text) {
      for (std::size_t at = text.find(disc.path()); at != std::string::npos; at = text.find(disc.path()))
        text.replace(at, disc.path().size(), "<disc>");
      return text;
    };
    std::string predicted = !d ? "error \"" + ShowAnsi(report.message) + "\""
                               : (d->pictureLoads ? std::string() : "warning, then ") + "dialog " +
                                     std::to_string(d->clientWidth) + "x" +
                                     std::to_string(d->clientHeight);
    std::printf("checker-table: %s | %s | status %d%s%s, predicts %s\n", c.name,
                atDisc(shown).c_str(), report.ExitStatus(), said.empty() ? "" : " ", said.c_str(),
                predicted.c_str());
    std::fflush(stdout);
  }
}

// Pictures whose pixel rows run past the end of the file, among them the bottom-up 32-bit and
// colour 1-bit ones that made Wine's LoadImageA read past the file's mapping, where the launcher
// died before any window. Now the launcher shows its warning, then its dialog at the template's
// size with no picture on the screen, as the checker predicts; the whole picture beside them
// shows that the screen is read. Wine's debugger is told not to show its crash dialog for the
// time of the test, so that a crash ends the launcher at once.
TEST_F(CheckerAgainstLauncher, PictureCutShortGivesTheWarningNotACrash) {
  // Set back when the test ends, however it ends.
  struct QuietDebugger {
    HKEY key = nullptr;
    DWORD shown = 1;
    bool hadValue = false;
    QuietDebugger() {
      if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\WineDbg", 0, nullptr, 0,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
      DWORD size = sizeof shown;
      hadValue = RegQueryValueExA(key, "ShowCrashDialog", nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&shown), &size) == ERROR_SUCCESS;
      const DWORD hide = 0;
      RegSetValueExA(key, "ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hide),
                     sizeof hide);
    }
    ~QuietDebugger() {
      if (!key) return;
      if (hadValue)
        RegSetValueExA(key, "ShowCrashDialog", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&shown), sizeof shown);
      else
        RegDeleteValueA(key, "ShowCrashDialog");
      RegCloseKey(key);
    }
  } quiet;
  ASSERT_NE(quiet.key, nullptr);
  const struct {
    const char* name;
    std::string picture;
    bool shown;  // the picture is on the screen
  } cases[] = {
      {"1-bit header alone", Picture(320, 240, 1).substr(0, 54 + 8), false},
      {"32-bit, a quarter of the pixels", Picture(320, 240, 32).substr(0, 54 + 320 * 60 * 4), false},
      {"32-bit whole", Picture(320, 240, 32), true},
  };
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const std::uint32_t faceRgb =
      std::uint32_t(GetRValue(face)) << 16 | std::uint32_t(GetGValue(face)) << 8 | GetBValue(face);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder of its own: were the launcher to crash, Wine's debugger could hold it a moment.
    TempFolder cut;
    const DiscReport report = PictureDisc(cut, "cut", c.picture);
    ASSERT_TRUE(report.dialog);
    EXPECT_EQ(report.dialog->pictureLoads, c.shown);
    ASSERT_TRUE(CopyFileA(AutorunExe().c_str(), (cut / "Autorun.exe").c_str(), FALSE));
    LauncherProcess launcher(cut / "Autorun.exe", elsewhere.path());
    ASSERT_TRUE(launcher.started());
    if (!c.shown) {
      HWND box = launcher.WaitForMessageBox();
      ASSERT_NE(box, nullptr) << "the launcher ended with 0x" << std::hex << launcher.WaitExit(0);
      EXPECT_EQ(Acknowledge(box).text, report.dialog->pictureMessage);
    }
    HWND dialog = launcher.WaitForDialog();
    ASSERT_NE(dialog, nullptr) << "the launcher ended with 0x" << std::hex << launcher.WaitExit(0);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, report.dialog->clientWidth);
    EXPECT_EQ(client.bottom, report.dialog->clientHeight);
    // Above the buttons: the picture's varied pixels, or only the dialog's face colour.
    RECT above = testkit::ClientRectOnScreen(dialog);
    above.bottom = above.top + ChildRect(dialog, GetDlgItem(dialog, IDCANCEL)).top;
    std::size_t faceShare = 0, all = 0;
    const bool settled = WaitUntil([&] {
      const std::vector<std::uint32_t> pixels = testkit::ReadScreen(above);
      all = pixels.size();
      faceShare = 0;
      for (std::uint32_t p : pixels) faceShare += p == faceRgb;
      return all > 0 && (c.shown ? faceShare < all / 10 : faceShare == all);
    }, 3000);
    EXPECT_TRUE(settled) << faceShare << " of " << all << " pixels in the face colour";
    ASSERT_TRUE(PressKey(launcher.tid(), VK_ESCAPE));
    EXPECT_EQ(launcher.WaitExit(), 0);
    std::printf("checker-table: %s | %s%s | status %d, %s pixels of %s in the face colour\n", c.name,
                c.shown ? "" : "warning, then ", c.shown ? "picture shown" : "dialog without picture",
                report.ExitStatus(), std::to_string(faceShare).c_str(), std::to_string(all).c_str());
    std::fflush(stdout);
  }
}

// Both ask the registry: a recorded directory with the program, and one without it.
TEST_F(CheckerAgainstLauncher, SameInstallationState) {
  const struct { const char* name; bool programThere; InstallState state; } cases[] = {
      {"installed", true, InstallState::Installed},
      {"missing", false, InstallState::ProgramMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder installed;
    if (c.programThere) {
      ASSERT_TRUE(WriteBytes(installed / "Title.exe", "MZ"));
    }
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, Installed(c.name).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExA(key, "path", 0, REG_SZ, reinterpret_cast<const BYTE*>(installed.path().c_str()),
                   DWORD(installed.path().size() + 1));
    RegCloseKey(key);
    Write("autorun.inf", Inf({"program=Title.exe", "regkey=" + Installed(c.name), "launch=Jouer",
                              "mutex=KX_CHECKER_" + std::string(c.name)}));
    Write("Autorun.bmp", Bitmap(640, 480));
    Compare(c.state);
  }
}

INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The widths and sizes the checker works with are the launcher dialog's own: its template
// built from the launcher's resources, its buttons' font measured with GDI.
TEST(DialogMetrics, MatchTheLauncherDialogUnderWine) {
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), nullptr,
                                   &NoDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  const TemplatePixels t = TemplateInPixels();
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, t.clientWidth);
  EXPECT_EQ(client.bottom, t.clientHeight);
  HWND button = GetDlgItem(dialog, IDOK);
  const RECT b = ChildRect(dialog, button);
  EXPECT_EQ(b.right - b.left, t.buttonWidth);
  EXPECT_EQ(b.bottom - b.top, t.buttonHeight);
  EXPECT_EQ(b.left, t.action.x);
  EXPECT_EQ(b.top, t.action.y);
  const RECT q = ChildRect(dialog, GetDlgItem(dialog, IDCANCEL));
  EXPECT_EQ(q.left, t.quit.x);
  EXPECT_EQ(q.top, t.quit.y);

  HDC dc = GetDC(button);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
  for (int c = 0x20; c < 0x100; ++c) {
    const char ch = char(c);
    SIZE size = {};
    GetTextExtentPoint32A(dc, &ch, 1, &size);
    EXPECT_EQ(LabelWidth(std::string(1, ch)), size.cx) << "byte " << c;
  }
  // A whole label measures as the sum of its letters.
  const std::string label = "R\xE9installer le jeu, Quitter";
  SIZE size = {};
  GetTextExtentPoint32A(dc, label.data(), int(label.size()), &size);
  EXPECT_EQ(LabelWidth(label), size.cx);
  SelectObject(dc, previous);
  // The title bar's font, as the system gives it to every caption.
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const HFONT caption = CreateFontIndirectA(&metrics.lfCaptionFont);
  SelectObject(dc, caption);
  for (int c = 0x20; c < 0x100; ++c) {
    const char ch = char(c);
    SIZE one = {};
    GetTextExtentPoint32A(dc, &ch, 1, &one);
    EXPECT_EQ(CaptionWidth(std::string(1, ch)), one.cx) << "caption byte " << c;
  }
  SelectObject(dc, previous);
  DeleteObject(caption);
  ReleaseDC(button, dc);
  DestroyWindow(dialog);
}

// What the quit button shows of a label: the screen's pixels inside the button that the
// label changes, by column. A label the checker lets pass stays off the 3-D frame and
// the focus rectangle's inset; one it flags by a few pixels draws over them or is cut.
TEST(DialogMetrics, LabelRoomIsWhatTheButtonShows) {
  HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), nullptr,
                                   &NoDialogProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  HWND button = GetDlgItem(dialog, IDCANCEL);
  RECT onScreen;
  GetWindowRect(button, &onScreen);
  const int w = onScreen.right - onScreen.left;
  auto shown = [&](const std::string& label) {
    SetWindowTextA(button, label.c_str());
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    kx::testkit::Pump(150);
    return kx::testkit::ReadScreen(onScreen);
  };
  const std::vector<uint32_t> empty = shown("");
  ASSERT_EQ(empty.size(), std::size_t(w) * (onScreen.bottom - onScreen.top));
  // The outermost columns that differ from the empty button.
  auto inked = [&](const std::vector<uint32_t>& image, int& left, int& right) {
    left = w;
    right = -1;
    for (std::size_t i = 0; i < image.size(); ++i)
      if (image[i] != empty[i]) {
        left = std::min(left, int(i % w));
        right = std::max(right, int(i % w));
      }
  };
  const int room = LabelRoom(w);
  const int margin = (w - room) / 2;
  const struct { std::string label; bool fits; } cases[] = {
      {"Quitter", true},
      {"R\xE9installer", true},
      {std::string(11, 'n') + "r", true},  // exactly the room
      {std::string(13, 'n'), false},        // 2 x 4 pixels too wide
      {"Installer le jeu maintenant", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(LabelWidth(c.label) <= room, c.fits);
    const std::vector<uint32_t> image = shown(c.label);
    ASSERT_EQ(image.size(), empty.size());
    int left, right;
    inked(image, left, right);
    ASSERT_GE(right, left) << "the label shows";
    if (c.fits) {
      EXPECT_GE(left, margin);
      EXPECT_LT(right, w - margin);
    } else {
      EXPECT_TRUE(left < margin || right >= w - margin) << left << ".." << right << " of " << w;
    }
  }
  DestroyWindow(dialog);
}

// What the title bar shows of a title: the launcher's dialog at a picture's width draws it,
// and the same title in a dialog wide enough for any of them shows whether it was cut (its
// rightmost inked column comes short of the wide one's). The checker's width and room
// predict which titles are cut.
TEST(DialogMetrics, TheTitleBarCutsWhatThePredictionSays) {
  const std::string app = LauncherString(IDS_APP_TITLE) + " - ";
  const int width = 640, room = CaptionRoom(width);
  auto caption = [&](int pixels) {  // a caption that makes the title `pixels` wide, or near
    std::string c;
    while (CaptionWidth(app + c + "i") <= pixels) c += "i";
    return c;
  };
  const struct {
    std::string caption;
    bool cut;
  } cases[] = {
      {"Les Jardins", false},
      {caption(room - 3), false},
      {caption(room + 6), true},
      {"Le Ch\xE2teau de Br\xE9" "cy et ses jardins \xE0 la fran\xE7" "aise, visite comment\xE9"
       "e en trois parties", true},
  };
  // The rightmost column of the title bar that the title inks, in a dialog of `clientWidth`.
  auto inked = [](const std::string& title, int clientWidth) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102), nullptr,
                                     &NoDialogProc, 0);
    RECT frame = {0, 0, clientWidth, 200};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongA(dialog, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongA(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, HWND_TOP, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_SHOWWINDOW);
    RECT bar;
    GetWindowRect(dialog, &bar);
    bar.bottom = bar.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFIXEDFRAME);
    const int w = bar.right - bar.left;
    auto shot = [&](const std::string& text) {
      SetWindowTextA(dialog, text.c_str());
      RedrawWindow(dialog, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
      kx::testkit::Pump(150);
      return kx::testkit::ReadScreen(bar);
    };
    const std::vector<uint32_t> empty = shot(""), image = shot(title);
    int right = -1;
    for (std::size_t i = 0; i < image.size() && i < empty.size(); ++i)
      if (image[i] != empty[i]) right = std::max(right, int(i % std::size_t(w)));
    DestroyWindow(dialog);
    return right;
  };
  for (const auto& c : cases) {
    const std::string title = app + c.caption;
    SCOPED_TRACE(ShowAnsi(title));
    ASSERT_EQ(CaptionWidth(title) > room, c.cut);
    const int narrow = inked(title, width), wide = inked(title, 1000);
    ASSERT_GT(wide, 0) << "the title shows";
    EXPECT_EQ(narrow < wide, c.cut) << narrow << " against " << wide;
    std::printf("checker-table: title of %d pixels, room %d | inked to column %d of %d%s\n",
                CaptionWidth(title), room, narrow, wide, c.cut ? " (cut)" : "");
  }
}

// RLE pictures whose compressed pixels end early: the launcher draws the rows the stream holds
// and leaves the rows above black, as many as the checker predicts (read from the screen).
TEST_F(CheckerAgainstLauncher, RlePicturesCutShortShowTheirTopBlackAsPredicted) {
  std::string rle8, rle4;
  for (int y = 0; y < 240; ++y) rle8 += std::string("\xFF\x05\x41\x09\x00\x00", 6);
  for (int y = 0; y < 240; ++y) rle4 += std::string("\xFF\x55\x41\x99\x00\x00", 6);
  // Bright colours for the indexes the rows use, so that a drawn row is never black.
  auto bright = [](std::string picture) {
    for (int index : {5, 9}) picture = WithField(picture, 54 + 4 * index, 4, index == 5 ? 0x40C0F0 : 0xF0A020);
    return picture;
  };
  const struct {
    const char* name;
    std::string picture;
  } cases[] = {
      {"RLE8 cut after 144 of 240 rows", bright(Picture(320, 240, 8, 1, rle8.substr(0, 144 * 6)))},
      {"RLE4 cut after 200 of 240 rows", bright(Picture(320, 240, 4, 2, rle4.substr(0, 200 * 6)))},
      {"RLE8 header alone", bright(Picture(320, 240, 8, 1, std::string()))},
      {"RLE8 whole", bright(Picture(320, 240, 8, 1, rle8 + std::string("\x00\x01", 2)))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const DiscReport report = PictureDisc(folder, "rle", c.picture);
    ASSERT_TRUE(report.dialog && report.dialog->pictureLoads);
    const int predicted = report.dialog->pictureBlackRows;
    ASSERT_TRUE(CopyFileA(AutorunExe().c_str(), (folder / "Autorun.exe").c_str(), FALSE));
    LauncherProcess launcher(folder / "Autorun.exe", elsewhere.path());
    ASSERT_TRUE(launcher.started());
    HWND dialog = launcher.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    // Above the buttons: the rows from the top that are black all across.
    RECT above = testkit::ClientRectOnScreen(dialog);
    above.bottom = above.top + ChildRect(dialog, GetDlgItem(dialog, IDCANCEL)).top;
    const int w = above.right - above.left, h = above.bottom - above.top;
    int black = 0;
    const bool settled = WaitUntil([&] {
      const std::vector<std::uint32_t> pixels = testkit::ReadScreen(above);
      if (pixels.size() != std::size_t(w) * std::size_t(h)) return false;
      black = 0;
      while (black < h && std::all_of(pixels.begin() + std::ptrdiff_t(black) * w,
                                      pixels.begin() + std::ptrdiff_t(black + 1) * w,
                                      [](std::uint32_t p) { return (p & 0xFFFFFF) == 0; }))
        ++black;
      return black == std::min(predicted, h);
    }, 3000);
    EXPECT_TRUE(settled) << black << " black rows at the top, " << predicted << " predicted";
    ASSERT_TRUE(PressKey(launcher.tid(), VK_ESCAPE));
    EXPECT_EQ(launcher.WaitExit(), 0);
    std::printf("checker-table: %s | %d rows black at the top of the dialog | predicts %d\n",
                c.name, black, predicted);
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace kx::check
