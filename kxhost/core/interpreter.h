#pragma once
// The kxhost script language, the text front end of a Session: one command a line
// (kxhost/README.md lists them). Each line runs against the session; a line that fails
// reports "<source>:<line>: <what>" and the script goes on. The last result (a value and
// a status) is what `expect` and `print` look at.
//
// Its commands live in four files: interpreter.cpp (lines, $n, `try` and the command
// table, whose rows carry each command's usage and argument count), session_commands.cpp
// (the session's operations and what prints them), checks.cpp (`expect`) and
// platform_commands.cpp (time, the stage, processes and windows).
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "host.h"
#include "platform.h"
#include "script_line.h"
#include "session.h"

namespace kxhost {

class Interpreter {
 public:
  Interpreter(Host& host, Platform& platform, std::ostream& out, std::ostream& errors);
  ~Interpreter();  // releases the objects the script left alive

  // Runs every line; $1...$9 in a line stand for `arguments`. Returns the number of
  // lines that failed.
  int Run(std::istream& script, const std::string& source,
          const std::vector<std::string>& arguments = {});
  // One line; false when it failed (the message has been written).
  bool RunLine(const std::string& line, int number);

  int Failures() const { return failures_; }
  const HostValue& LastValue() const { return lastValue_; }
  KxResult LastStatus() const { return lastStatus_; }
  Session& GetSession() { return session_; }
  void ReleaseAll();

 private:
  typedef std::vector<Token> Args;

  // A row of the command table. `least` and `most` count the words after the command.
  struct Command {
    const char* name;
    const char* usage;
    int least;
    int most;  // kAnyCount: no limit
    bool (Interpreter::*run)(const Args& args);
    bool result;  // sets the last result and status
  };
  static constexpr int kAnyCount = -1;
  static const Command kCommands[];

  bool Execute(const Args& args, bool tolerateStatus);
  bool Fail(const std::string& what);
  bool Usage(const Args& args);  // fails the line with the command's usage
  void ReportFaults();
  // Takes what a session operation gave as the last result; false when it was not made.
  bool Take(const Outcome& outcome);

  bool ToValue(const Token& token, HostValue* out);
  bool ToValues(const Args& args, size_t first, std::vector<HostValue>* out);
  bool Integer(const Token& token, int32_t* out);
  bool GuidOrNull(const Token& token, KxGuid* guid, bool* isNull);

  // interpreter.cpp
  bool Try(const Args& args);
  // session_commands.cpp
  bool Load(const Args& args);
  bool New(const Args& args);
  bool Call(const Args& args);
  bool Release(const Args& args);
  bool GetInterface(const Args& args);
  bool ClassForm(const Args& args);
  bool CanUnload(const Args& args);
  bool References(const Args& args);
  bool RegistryValueOf(const Args& args);
  bool FailAllocations(const Args& args);
  bool FailAllocationAt(const Args& args);
  bool AllocationRequests(const Args& args);
  // Video assets and sprites (video_commands.cpp).
  bool NewAsset(const Args& args);
  bool NewSprite(const Args& args);
  bool SetProperty(const Args& args);
  bool GetProperty(const Args& args);
  bool SetBounds(const Args& args);
  bool Draw(const Args& args);
  bool SendEvent(const Args& args);
  bool Idle(const Args& args);
  bool CallEntry(const Args& args);
  bool DescribeMember(const Args& args);
  bool SaveBitmap(const Args& args);
  bool FailMedia(const Args& args);
  bool StageChild(const Args& args);
  bool ReadStage(const Args& args);
  bool Rect(const Args& args, size_t first, HostRect* out);
  bool Print(const Args& args);
  bool PrintCounts(const Args& args);
  bool PrintRegistry(const Args& args);
  bool PrintMethods(const Args& args);
  // checks.cpp
  bool Expect(const Args& args);
  bool ExpectCounts(const Args& args);
  std::string CountsText() const;
  // platform_commands.cpp
  bool Wait(const Args& args);
  bool Stage(const Args& args);
  bool Spawn(const Args& args);
  bool WaitExit(const Args& args);
  bool Kill(const Args& args);
  bool WaitWindow(const Args& args);
  bool NoWindow(const Args& args);
  bool CloseWindow(const Args& args);
  // resource_commands.cpp
  bool PrintResources(const Args& args);

  Host& host_;
  Platform& platform_;
  Session session_;
  std::ostream& out_;
  std::ostream& errors_;
  std::string source_ = "script";
  int line_ = 0;
  int failures_ = 0;
  size_t faultsSeen_ = 0;
  HostValue lastValue_{};
  KxResult lastStatus_ = 0;
};

}  // namespace kxhost
