// Where the launcher's Windows tests find the programs the build made.
#ifndef KX_LAUNCHER_TEST_PATHS_H
#define KX_LAUNCHER_TEST_PATHS_H

#include <string>

namespace kx::test {

// A path of the build machine as Wine sees it: /a/b is Z:\a\b.
inline std::string WinePath(std::string unixPath) {
  for (char& c : unixPath)
    if (c == '/') c = '\\';
  return "Z:" + unixPath;
}

inline std::string AutorunExe() { return WinePath(KX_AUTORUN_EXE); }
inline std::string StartProbeExe() { return WinePath(KX_START_PROBE_EXE); }

}  // namespace kx::test

#endif
