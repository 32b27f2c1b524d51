// Starting the installer or the title as a new process, without waiting for it.
#ifndef KX_LAUNCHER_PROCESS_START_H
#define KX_LAUNCHER_PROCESS_START_H

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace kx {

// The platform calls StartTarget makes, replaceable so a test sees exactly which calls
// happen (Wine never asks for elevation, so ERROR_ELEVATION_REQUIRED needs a fake).
struct ProcessCalls {
  decltype(&CreateProcessA) createProcess = &CreateProcessA;
  decltype(&ShellExecuteExA) shellExecuteEx = &ShellExecuteExA;
  decltype(&CloseHandle) closeHandle = &CloseHandle;
};

// Starts `target` with no arguments in `workingDirectory` (empty: the current one); the new
// process's command line is the target's path in double quotes.
// An installer that needs administrator rights makes CreateProcessA fail with
// ERROR_ELEVATION_REQUIRED; the shell then starts it and asks the user for consent.
bool StartTarget(const std::string& target, const std::string& workingDirectory,
                 const ProcessCalls& calls = ProcessCalls());

}  // namespace kx

#endif
