#include "process_start.h"

#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L  // not in every MinGW-w64 winerror.h
#endif

namespace kx {

bool StartTarget(const std::string& target, const std::string& workingDirectory,
                 const ProcessCalls& calls) {
  const char* directory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  static_assert(sizeof(STARTUPINFOA) == 68, "the 32-bit start-up record");
  PROCESS_INFORMATION process = {};
  // The program's own path, quoted, and no arguments. With no command line at all Windows
  // would hand the child the bare path, which splits at every blank of "Program Files".
  // CreateProcessA may write into the buffer, so it is a copy of our own.
  std::string commandLine = '"' + target + '"';
  if (calls.createProcess(target.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                          NORMAL_PRIORITY_CLASS, nullptr, directory, &startup, &process)) {
    calls.closeHandle(process.hThread);
    calls.closeHandle(process.hProcess);
    return true;
  }
  if (GetLastError() != ERROR_ELEVATION_REQUIRED) return false;
  SHELLEXECUTEINFOA shell = {};
  shell.cbSize = sizeof shell;
  // The launcher shows its own warning if this fails too: no second message from the shell.
  shell.fMask = SEE_MASK_FLAG_NO_UI;
  shell.lpVerb = "open";
  shell.lpFile = target.c_str();
  shell.lpParameters = nullptr;
  shell.lpDirectory = directory;
  shell.nShow = SW_SHOWNORMAL;
  return calls.shellExecuteEx(&shell) != FALSE;
}

}  // namespace kx
