// The installation state on this Windows machine, found by the launcher's own check.
#ifndef KX_DISC_CHECKER_INSTALL_PROBE_WIN_H
#define KX_DISC_CHECKER_INSTALL_PROBE_WIN_H

#include "disc_check.h"

namespace kx::check {

InstallFinding ProbeInstallation(const LauncherSettings& settings);

}  // namespace kx::check

#endif
