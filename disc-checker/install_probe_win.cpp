#include "install_probe_win.h"

#include "launcher_app.h"

namespace kx::check {

InstallFinding ProbeInstallation(const LauncherSettings& settings) {
  // A launcher object of our own, given the settings the checker read: its check opens
  // the registry key and looks for the program exactly as Autorun.exe does.
  LauncherApp app;
  app.settings = settings;
  InstallFinding found;
  found.state = app.CheckInstallation();
  found.installDirectory = app.installDirectory;
  return found;
}

}  // namespace kx::check
