// StartTarget through its seam: exactly which calls happen, and the fallback to the shell
// for an installer that needs elevation (Wine never reports that, so fakes stand in).
#include "process_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

struct Recorded {
  std::string applicationName;
  std::string commandLine;  // "<null>" for none
  DWORD flags = 0;
  bool inherit = true;
  std::string directory;  // "<null>" for none
  DWORD startupSize = 0;
  std::string verb, file, shellDirectory;
  bool parametersNull = false;
  std::vector<HANDLE> closed;
  int creates = 0, shellCalls = 0;
  DWORD createError = 0;  // 0: CreateProcessA succeeds
  BOOL shellResult = TRUE;
};
Recorded* rec;

BOOL WINAPI FakeCreateProcess(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                              BOOL inherit, DWORD flags, LPVOID, LPCSTR dir, LPSTARTUPINFOA si,
                              LPPROCESS_INFORMATION pi) {
  ++rec->creates;
  rec->applicationName = app ? app : "<null>";
  rec->commandLine = cmd ? cmd : "<null>";
  if (cmd) cmd[0] = 'X';  // the callee may write into it: the caller's buffer must allow that
  rec->inherit = inherit != FALSE;
  rec->flags = flags;
  rec->directory = dir ? dir : "<null>";
  rec->startupSize = si->cb;
  if (rec->createError) {
    SetLastError(rec->createError);
    return FALSE;
  }
  pi->hProcess = reinterpret_cast<HANDLE>(0x1110);
  pi->hThread = reinterpret_cast<HANDLE>(0x2220);
  return TRUE;
}

BOOL WINAPI FakeShellExecuteEx(SHELLEXECUTEINFOA* info) {
  ++rec->shellCalls;
  rec->verb = info->lpVerb ? info->lpVerb : "<null>";
  rec->file = info->lpFile ? info->lpFile : "<null>";
  rec->shellDirectory = info->lpDirectory ? info->lpDirectory : "<null>";
  rec->parametersNull = info->lpParameters == nullptr;
  return rec->shellResult;
}

BOOL WINAPI FakeCloseHandle(HANDLE h) {
  rec->closed.push_back(h);
  return TRUE;
}

const ProcessCalls kFakes{&FakeCreateProcess, &FakeShellExecuteEx, &FakeCloseHandle};

TEST(StartTarget, CreatesTheProcessWithoutArgumentsAndClosesBothHandles) {
  Recorded r;
  rec = &r;
  EXPECT_TRUE(StartTarget("D:\\Install\\Setup.exe", "D:\\Install", kFakes));
  EXPECT_EQ(r.applicationName, "D:\\Install\\Setup.exe");
  EXPECT_EQ(r.commandLine, "\"D:\\Install\\Setup.exe\"");
  EXPECT_FALSE(r.inherit);
  EXPECT_EQ(r.flags, DWORD(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(r.directory, "D:\\Install");
  EXPECT_EQ(r.startupSize, 68u);
  EXPECT_EQ(r.closed, (std::vector<HANDLE>{reinterpret_cast<HANDLE>(0x2220),
                                           reinterpret_cast<HANDLE>(0x1110)}));  // thread first
  EXPECT_EQ(r.shellCalls, 0);

  Recorded bare;
  rec = &bare;
  EXPECT_TRUE(StartTarget("Setup.exe", "", kFakes));
  EXPECT_EQ(bare.directory, "<null>");  // the current directory
  EXPECT_EQ(bare.commandLine, "\"Setup.exe\"");
}

// The child's command line is its path, quoted whole, so that a path with blanks reaches
// it as one word; the application name and the directory stay as they are.
TEST(StartTarget, CommandLineIsThePathInQuotes) {
  const struct {
    const char* target;
    const char* directory;
    const char* commandLine;
  } cases[] = {
      {"C:\\Program Files\\Vernambrique\\Les Jardins\\Jardins.exe",
       "C:\\Program Files\\Vernambrique\\Les Jardins",
       "\"C:\\Program Files\\Vernambrique\\Les Jardins\\Jardins.exe\""},
      {"D:\\Setup.exe", "D:", "\"D:\\Setup.exe\""},
      {"E:\\Mon disque\\Install\\Setup.exe", "E:\\Mon disque\\Install",
       "\"E:\\Mon disque\\Install\\Setup.exe\""},
  };
  for (const auto& c : cases) {
    Recorded r;
    rec = &r;
    EXPECT_TRUE(StartTarget(c.target, c.directory, kFakes));
    EXPECT_EQ(r.commandLine, c.commandLine);
    EXPECT_EQ(r.applicationName, c.target);
    EXPECT_EQ(r.directory, c.directory);
  }
}

TEST(StartTarget, ElevationRequiredGoesThroughTheShell) {
  const struct {
    DWORD createError;
    BOOL shellResult;
    bool started;
    int shellCalls;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, TRUE, false, 0},  // any other failure: no second try
      {ERROR_ACCESS_DENIED, TRUE, false, 0},
      {740 /* ERROR_ELEVATION_REQUIRED */, TRUE, true, 1},
      {740, FALSE, false, 1},                  // declined or failed: the warning follows
  };
  for (const auto& c : cases) {
    Recorded r;
    r.createError = c.createError;
    r.shellResult = c.shellResult;
    rec = &r;
    EXPECT_EQ(StartTarget("D:\\Install\\Setup.exe", "D:\\Install", kFakes), c.started) << c.createError;
    EXPECT_EQ(r.creates, 1);
    EXPECT_EQ(r.shellCalls, c.shellCalls) << c.createError;
    EXPECT_TRUE(r.closed.empty());
    if (c.shellCalls) {
      EXPECT_EQ(r.verb, "open");
      EXPECT_EQ(r.file, "D:\\Install\\Setup.exe");
      EXPECT_EQ(r.shellDirectory, "D:\\Install");
      EXPECT_TRUE(r.parametersNull);
    }
  }
}

}  // namespace
}  // namespace kx
