// check-disc [--json] [--drive Nx] [--launcher-dir D:\] [--wine-view FILE]
//            [--no-wine-view REASON] DIR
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

using kx::check::CheckOptions;

int Usage() {
  std::fprintf(stderr,
               "usage: check-disc [--json] [--drive Nx] [--launcher-dir D:\\] [--wine-view FILE] "
               "[--no-wine-view REASON] DIR\n"
               "       check-disc --list-clips DIR\n"
               "       check-disc --mastered-names DIR\n"
               "       check-disc.exe --clip-view DIR PATH...\n"
               "  DIR: the disc folder, with autorun.inf at its root\n"
               "  --drive: the slowest CD-ROM drive the title must play from (default 4x; 1x "
               "reads 150 KB/s)\n"
               "  --launcher-dir: the folder of Autorun.exe on the player's machine\n"
               "  --wine-view: the clips as check-disc.exe --clip-view saw them under Wine\n"
               "  --no-wine-view: why there is no such view, for the report\n");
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

enum class Task { Check, ListClips, MasteredNames };

struct Arguments {
  Task task = Task::Check;
  bool json = false;
  std::string dir, wineView;
};

// False for anything the usage does not allow.
bool ReadArguments(int argc, char** argv, Arguments& a, CheckOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--json") {
      a.json = true;
    } else if (arg == "--list-clips") {
      a.task = Task::ListClips;
    } else if (arg == "--mastered-names") {
      a.task = Task::MasteredNames;
    } else if (arg == "--drive" && hasValue) {
      const auto speed = kx::check::ParseDriveSpeed(argv[++i]);
      if (!speed) return false;
      options.driveSpeed = *speed;
    } else if (arg == "--wine-view" && hasValue) {
      a.wineView = argv[++i];
    } else if (arg == "--no-wine-view" && hasValue) {
      options.windowsViewMissing = argv[++i];
    } else if (arg == "--launcher-dir" && hasValue) {
      options.launcherDirectory = argv[++i];
      if (options.launcherDirectory.empty() || options.launcherDirectory.back() != '\\')
        options.launcherDirectory += '\\';
    } else if (a.dir.empty() && !arg.empty() && arg[0] != '-') {
      a.dir = arg;
    } else {
      return false;
    }
  }
  return !a.dir.empty();
}

// The Windows view that check-disc.exe --clip-view wrote; false when it cannot be read.
bool ReadWineView(const std::string& file, CheckOptions& options) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line, path;
  kx::check::ClipView view;
  while (std::getline(in, line))
    if (kx::check::ParseClipViewLine(line, path, view)) options.windowsViews[path] = view;
  return true;
}

int MasteredNames(const kx::check::FileSystemDisc& disc) {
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

// The clips' names only: nothing is asked of them beyond being clips.
int ListClips(const kx::check::FileSystemDisc& disc, CheckOptions options) {
  options.openClip = nullptr;
  if (options.probeClip)
    options.probeClip = [](std::string_view, const std::string&) { return kx::check::ClipFacts(); };
  kx::check::DiscReport clips;
  kx::check::CheckClips(disc, options, clips);
  for (const kx::check::ClipReport& c : clips.clips) std::printf("%s\n", c.path.c_str());
  return 0;
}

int Check(const kx::check::FileSystemDisc& disc, const Arguments& a, const CheckOptions& options) {
  const kx::check::DiscReport report = kx::check::CheckDisc(disc, options);
  const std::string name = a.dir + (a.dir.back() == '/' ? "" : "/") + "autorun.inf";
  const std::string text = a.json ? JsonReport(report, name, options.driveSpeed)
                                  : HumanReport(report, name, options.driveSpeed);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return report.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  CheckOptions options;
#ifdef KX_CHECK_REGISTRY
  options.installProbe = &kx::check::ProbeInstallation;
  if (argc >= 3 && std::string(argv[1]) == "--clip-view") {
    for (int i = 3; i < argc; ++i)
      std::fputs(kx::check::ClipViewLine(argv[i], kx::check::OpenWithEngine(Under(argv[2], argv[i])))
                     .c_str(),
                 stdout);
    return 0;
  }
#endif
#ifdef KX_CHECK_CLIPS
  options.looksLikeClip = &kx::check::LooksLikeClip;
  options.probeClip = &kx::check::ProbeClip;
#endif
  Arguments a;
  if (!ReadArguments(argc, argv, a, options)) return Usage();
  const kx::check::FileSystemDisc disc(a.dir);
  if (!disc.Exists()) {
    std::fprintf(stderr, "check-disc: %s is no folder\n", a.dir.c_str());
    return 3;
  }
  if (!a.wineView.empty() && !ReadWineView(a.wineView, options)) {
    std::fprintf(stderr, "check-disc: cannot read %s\n", a.wineView.c_str());
    return 3;
  }
#ifdef KX_CHECK_REGISTRY
  const std::string dir = a.dir;
  options.openClip = [dir](const std::string& path) {
    return kx::check::OpenWithEngine(Under(dir, path));
  };
#endif
  switch (a.task) {
    case Task::MasteredNames: return MasteredNames(disc);
    case Task::ListClips: return ListClips(disc, options);
    default: return Check(disc, a, options);
  }
}
