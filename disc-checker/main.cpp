// check-disc [--json] [--launcher-dir D:\] DIR
// Says what Autorun.exe will make of DIR/autorun.inf and the files it names, before the
// disc is burnt. Exit status: 0 clean, 1 warnings, 2 errors, 3 bad usage.
#include <cstdio>
#include <string>

#include "disc_folder.h"
#include "report.h"
#ifdef KX_CHECK_REGISTRY
#include "install_probe_win.h"
#endif

int main(int argc, char** argv) {
  bool json = false;
  kx::check::CheckOptions options;
#ifdef KX_CHECK_REGISTRY
  options.installProbe = &kx::check::ProbeInstallation;
#endif
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") {
      json = true;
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
  if (dir.empty()) {
    std::fprintf(stderr,
                 "usage: check-disc [--json] [--launcher-dir D:\\] DIR\n"
                 "  DIR: the disc folder, with autorun.inf at its root\n"
                 "  --launcher-dir: the folder of Autorun.exe on the player's machine\n");
    return 3;
  }
  const kx::check::FileSystemDisc disc(dir);
  if (!disc.Exists()) {
    std::fprintf(stderr, "check-disc: %s is no folder\n", dir.c_str());
    return 3;
  }
  const kx::check::DiscReport report = kx::check::CheckDisc(disc, options);
  const std::string name = dir + (dir.back() == '/' ? "" : "/") + "autorun.inf";
  const std::string text = json ? JsonReport(report, name) : HumanReport(report, name);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return report.ExitStatus();
}
