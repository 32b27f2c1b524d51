// The launcher's application object: settings, the name claim, the window search, the
// installation check and the dialog, in that order.
#ifndef KX_LAUNCHER_APP_H
#define KX_LAUNCHER_APP_H

#include <string>

#include "settings.h"
#include "startup.h"

namespace kx {

class LauncherApp {
 public:
  LauncherSettings settings;
  std::string installDirectory;  // ends with a backslash once CheckInstallation read it
  InstallState installState = InstallState::NotInstalled;

  // The start-up story. Always false: there is no message loop to run afterwards.
  bool InitInstance();
  // The process's exit status once InitInstance has returned: 1 when the settings could
  // not be loaded (a message said why), else 0. Nothing on a disc reads it; scripts may.
  int exitStatus() const { return settingsFailed_ ? 1 : 0; }

  bool LoadSettings();
  bool FindRunningProgram();
  InstallState CheckInstallation();

 private:
  bool settingsFailed_ = false;
};

// The one application object of the process.
extern LauncherApp theApp;

}  // namespace kx

#endif
