// check-disc [--json] [--drive Nx] [--launcher-dir D:\] [--wine-view FILE] DIR
// Says what Autorun.exe will make of DIR/autorun.inf and the files it names, what the title's
// player will make of every clip, and which names the mastered disc will not carry, before
// the disc is burnt. Exit status: 0 clean, 1 warnings, 2 errors, 3 bad usage.
//
// check-disc --list-clips DIR               (native) the clips' paths, one a line
// check-disc --mastered-names DIR           every path, a tab, and the path as the disc image
//                                           will hold it
// check-disc.exe --clip-view DIR PATH...    (Windows) the engine's Open of each clip, one line
//                                           a clip, for --wine-view
#include <cstdio>
#include <fstream>
#include <string>

#include "clip_check.h"
#include "disc_folder.h"
#include "disc_names.h"
#include "report.h"
#ifdef KX_CHECK_CLIPS
#include "clip_probe.h"
#endif
#ifdef KX_CHECK_REGISTRY
#include "clip_open_win.h"
#include "install_probe_win.h"
#endif

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: check-disc [--json] [--drive Nx] [--launcher-dir D:\\] [--wine-view FILE] "
               "DIR\n"
               "       check-disc --list-clips DIR\n"
               "       check-disc --mastered-names DIR\n"
               "       check-disc.exe --clip-view DIR PATH...\n"
               "  DIR: the disc folder, with autorun.inf at its root\n"
               "  --drive: the slowest CD-ROM drive the title must play from (default 4x; 1x "
               "reads 150 KB/s)\n"
               "  --launcher-dir: the folder of Autorun.exe on the player's machine\n"
               "  --wine-view: the clips as check-disc.exe --clip-view saw them under Wine\n");
  return 3;
}

[[maybe_unused]] std::string Under(const std::string& dir, const std::string& path) {
  std::string full = dir;
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  if (!full.empty() && full.back() != '/' && full.back() != '\\') full += separator;
  for (char c : path) full += c == '\\' ? separator : c;
  return full;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false, listClips = false, masteredNames = false;
  kx::check::CheckOptions options;
#ifdef KX_CHECK_REGISTRY
  options.installProbe = &kx::check::ProbeInstallation;
  if (argc >= 3 && std::string(argv[1]) == "--clip-view") {
    for (int i = 3; i < argc; ++i)
      std::fputs(
          kx::check::ClipViewLine(argv[i], kx::check::OpenWithEngine(Under(argv[2], argv[i])))
              .c_str(),
          stdout);
    return 0;
  }
#endif
#ifdef KX_CHECK_CLIPS
  options.looksLikeClip = &kx::check::LooksLikeClip;
  options.probeClip = &kx::check::ProbeClip;
#endif
  std::string dir, wineView;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--list-clips") {
      listClips = true;
    } else if (a == "--mastered-names") {
      masteredNames = true;
    } else if (a == "--drive" && i + 1 < argc) {
      const auto speed = kx::check::ParseDriveSpeed(argv[++i]);
      if (!speed) return Usage();
      options.driveSpeed = *speed;
    } else if (a == "--wine-view" && i + 1 < argc) {
      wineView = argv[++i];
    } else if (a == "--launcher-dir" && i + 1 < argc) {
      options.launcherDirectory = argv[++i];
      if (options.launcherDirectory.empty() || options.launcherDirectory.back() != '\\')
        options.launcherDirectory += '\\';
    } else if (dir.empty() && !a.empty() && a[0] != '-') {
      dir = a;
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) return Usage();
  const kx::check::FileSystemDisc disc(dir);
  if (!disc.Exists()) {
    std::fprintf(stderr, "check-disc: %s is no folder\n", dir.c_str());
    return 3;
  }
  if (!wineView.empty()) {
    std::ifstream in(wineView);
    if (!in) {
      std::fprintf(stderr, "check-disc: cannot read %s\n", wineView.c_str());
      return 3;
    }
    std::string line, path;
    kx::check::ClipView view;
    while (std::getline(in, line))
      if (kx::check::ParseClipViewLine(line, path, view)) options.windowsViews[path] = view;
  }
#ifdef KX_CHECK_REGISTRY
  options.openClip = [&dir](const std::string& path) {
    return kx::check::OpenWithEngine(Under(dir, path));
  };
#endif
  if (masteredNames) {
    for (const std::string& path : disc.Files()) {
      std::string mastered, part;
      for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
          mastered += (mastered.empty() ? "" : "\\") + kx::check::MasteredName(part);
          part.clear();
        } else {
          part += path[i];
        }
      }
      std::printf("%s\t%s\n", path.c_str(), mastered.c_str());
    }
    return 0;
  }
  if (listClips) {
    // The clips' names only: nothing is asked of them beyond being clips.
    options.openClip = nullptr;
    if (options.probeClip)
      options.probeClip = [](std::string_view, const std::string&) { return kx::check::ClipFacts(); };
    kx::check::DiscReport clips;
    kx::check::CheckClips(disc, options, clips);
    for (const kx::check::ClipReport& c : clips.clips) std::printf("%s\n", c.path.c_str());
    return 0;
  }
  const kx::check::DiscReport report = kx::check::CheckDisc(disc, options);
  const std::string name = dir + (dir.back() == '/' ? "" : "/") + "autorun.inf";
  const std::string text = json ? JsonReport(report, name, options.driveSpeed)
                                : HumanReport(report, name, options.driveSpeed);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return report.ExitStatus();
}
