// drive_probe.exe: what a player sees of a disc in the simulated drive, read from the screen.
//   type <root>                          the drive type Windows reports ("cdrom"); status 0 for a CD-ROM
//   dialog <Autorun.exe> <picture.bmp> [ms] [--leave]
//       starts the launcher and prints when its dialog appeared ("window <s>") and when the
//       screen showed the picture in it ("picture <s>"), seconds from the start; the picture is
//       read beforehand from a copy off the disc. --leave leaves the launcher running.
//   frames <window title> <frame/s> <seconds> [changes]
//       reads the bar code (bar_code.h) shown inside that window's video child every few ms
//       for that long from its first frame, and prints each new frame with its time, then the
//       frames skipped and every still longer than two frame times. With "changes", for a clip
//       without bar codes: every change of the picture counts as the next frame (skips unknown).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bar_code.h"
#include "launcher_harness.h"
#include "open_timing.h"
#include "win32_testkit.h"

namespace {

using kx::testkit::ClientRectOnScreen;
using kx::testkit::ReadScreen;

double Seconds() { return NowMs() / 1000.0; }

int Type(const char* root) {
  const UINT type = GetDriveTypeA(root);
  const char* names[] = {"unknown", "no root", "removable", "fixed", "remote", "cdrom", "ramdisk"};
  std::printf("%s\n", type < 7 ? names[type] : "?");
  return type == DRIVE_CDROM ? 0 : 1;
}

// The picture as the screen would show it: 0x00RRGGBB, top row first.
bool LoadPicture(const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return false;
  BITMAP info = {};
  GetObjectA(bitmap, sizeof info, &info);
  width = info.bmWidth;
  height = info.bmHeight;
  BITMAPINFO want = {};
  want.bmiHeader.biSize = sizeof want.bmiHeader;
  want.bmiHeader.biWidth = width;
  want.bmiHeader.biHeight = -height;
  want.bmiHeader.biPlanes = 1;
  want.bmiHeader.biBitCount = 32;
  want.bmiHeader.biCompression = BI_RGB;
  pixels.assign(size_t(width) * height, 0);
  HDC dc = GetDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, height, pixels.data(), &want, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  DeleteObject(bitmap);
  for (uint32_t& p : pixels) p &= 0x00FFFFFF;
  return rows == height;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 8) return false;
  return true;
}

// The share of the picture's pixels that the screen shows as they are (the buttons cover a
// few of them), over a grid of every 4th pixel both ways.
double Shown(const std::vector<uint32_t>& screen, const std::vector<uint32_t>& picture, int width,
             int height) {
  if (screen.size() != picture.size()) return 0;
  size_t same = 0, all = 0;
  for (int y = 0; y < height; y += 4)
    for (int x = 0; x < width; x += 4, ++all) same += Near(screen[size_t(y) * width + x], picture[size_t(y) * width + x]);
  return all ? double(same) / double(all) : 0;
}

int Dialog(const char* launcher, const char* picturePath, DWORD timeoutMs, bool leave) {
  int width = 0, height = 0;
  std::vector<uint32_t> picture;
  if (!LoadPicture(picturePath, width, height, picture)) {
    std::fprintf(stderr, "drive_probe: cannot load %s\n", picturePath);
    return 2;
  }
  std::string directory = launcher;
  directory.erase(directory.find_last_of('\\') + 1);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string commandLine = std::string("\"") + launcher + "\"";
  const double start = Seconds();
  if (!CreateProcessA(launcher, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                      directory.c_str(), &startup, &process)) {
    std::fprintf(stderr, "drive_probe: cannot start %s (error %lu)\n", launcher, GetLastError());
    return 2;
  }
  double windowAt = -1, pictureAt = -1;
  while (Seconds() - start < timeoutMs / 1000.0) {
    HWND dialog = nullptr;
    for (HWND w : kx::test::TopWindowsOf(process.dwProcessId))
      if (kx::test::IsLauncherDialog(w) && IsWindowVisible(w)) dialog = w;
    if (dialog) {
      if (windowAt < 0) windowAt = Seconds() - start;
      const RECT area = ClientRectOnScreen(dialog);
      if (area.right - area.left == width && area.bottom - area.top == height &&
          Shown(ReadScreen(area), picture, width, height) >= 0.95) {
        pictureAt = Seconds() - start;
        break;
      }
    } else if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
      break;
    }
    Sleep(1);
  }
  if (windowAt >= 0) std::printf("window %.3f\n", windowAt);
  if (pictureAt >= 0) std::printf("picture %.3f\n", pictureAt);
  if (!leave) TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (pictureAt < 0) std::fprintf(stderr, "drive_probe: the dialog never showed the picture\n");
  return pictureAt >= 0 ? 0 : 1;
}

BOOL CALLBACK FindVideo(HWND w, LPARAM out) {
  char title[64] = {};
  GetWindowTextA(w, title, sizeof title);
  if (std::string(title) != "ActiveMovie Window" || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(out) = w;
  return FALSE;
}

HWND VideoOf(HWND top) {
  HWND found = nullptr;
  EnumChildWindows(top, FindVideo, reinterpret_cast<LPARAM>(&found));
  return found;
}

// What the screen shows in the video window: its bar code, or with `changes` a number that
// differs for every different picture (-1: nothing shown yet).
int ReadFrame(HWND video, bool changes) {
  const RECT area = ClientRectOnScreen(video);
  const std::vector<uint32_t> pixels = ReadScreen(area);
  if (!changes)
    return kx::engine::test::ReadBarCode(pixels, area.right - area.left, area.bottom - area.top);
  bool blank = true;
  uint32_t hash = 2166136261u;
  for (uint32_t p : pixels) {
    blank = blank && p == pixels.front();
    hash = (hash ^ p) * 16777619u;
  }
  return blank ? -1 : int(hash & 0x7FFFFFFF);
}

int Frames(const char* title, double rate, double seconds, bool changes) {
  const double frameTime = 1.0 / rate;
  const double start = Seconds();
  HWND video = nullptr;
  int frame = -1;
  // Up to 30 s for the window and its first frame: opening a clip from a slow drive takes a while.
  while (Seconds() - start < 30 && frame < 0) {
    HWND top = FindWindowA(nullptr, title);
    video = top ? VideoOf(top) : nullptr;
    if (video) frame = ReadFrame(video, changes);
    if (frame < 0) Sleep(2);
  }
  if (frame < 0) {
    std::fprintf(stderr, "drive_probe: no bar code in \"%s\" within 30 s\n", title);
    return 2;
  }
  const double first = Seconds();
  std::printf("first picture at %.3f\n", first - start);
  struct Seen { int frame; double at; };
  int picture = frame;  // with `changes`: the picture's hash, the frame its count
  std::vector<Seen> seen = {{changes ? 0 : frame, 0.0}};
  while (Seconds() - first < seconds) {
    Sleep(2);
    if (!IsWindow(video)) break;
    const int now = ReadFrame(video, changes);
    if (now < 0 || now == picture) continue;
    picture = now;
    seen.push_back({changes ? seen.back().frame + 1 : now, Seconds() - first});
  }
  const double end = Seconds() - first;
  int skipped = 0, stills = 0;
  double longest = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    const double held = (i + 1 < seen.size() ? seen[i + 1].at : end) - seen[i].at;
    const bool last = i + 1 == seen.size();
    std::printf("frame %d at %.3f held %.3f%s\n", seen[i].frame, seen[i].at, held, last ? " (last)" : "");
    if (!changes && i > 0 && seen[i].frame > seen[i - 1].frame + 1) {
      skipped += seen[i].frame - seen[i - 1].frame - 1;
      std::printf("  skip %d frames at %.3f\n", seen[i].frame - seen[i - 1].frame - 1, seen[i].at);
    }
    if (!last && held > 2 * frameTime) {
      ++stills;
      std::printf("  still %.3f s at %.3f\n", held, seen[i].at);
    }
    if (!last && held > longest) longest = held;
  }
  std::printf("summary frames %zu first %d last %d skipped %d stills %d longest %.3f frame-time %.3f\n",
              seen.size(), seen.front().frame, seen.back().frame, skipped, stills, longest, frameTime);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "type" && argc == 3) return Type(argv[2]);
  if (command == "dialog" && argc >= 4) {
    const bool leave = std::string(argv[argc - 1]) == "--leave";
    const int plain = argc - leave;
    return Dialog(argv[2], argv[3], plain > 4 ? DWORD(std::atol(argv[4])) : 30000, leave);
  }
  if (command == "frames" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "changes")))
    return Frames(argv[2], std::atof(argv[3]), std::atof(argv[4]), argc == 6);
  std::fprintf(stderr, "usage: drive_probe type <root> | dialog <launcher> <picture> [ms] [--leave] |"
                       " frames <title> <frame/s> <seconds> [changes]\n");
  return 2;
}
