#pragma once
// The kxhost script language, the text front end of a Session: one command a line
// (kxhost/README.md lists them). Each line runs against the session; a line that fails
// reports "<source>:<line>: <what>" and the script goes on. The last result (a value and
// a status) is what `expect` and `print` look at.
//
// A command is a row of its group's table (name, usage, argument counts, whether it sets
// the last result) and one function that runs it through the interpreter's public side.
#include <cstddef>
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

class Interpreter;
typedef std::vector<Token> Args;

// A row of a command table. `least` and `most` count the words after the command.
struct Command {
  const char* name;
  const char* usage;
  int least;
  int most;  // kAnyCount: no limit
  bool (*run)(Interpreter& interpreter, const Args& args);
  bool result;  // sets the last result and status
};
constexpr int kAnyCount = -1;

struct CommandTable {
  const Command* rows;
  size_t count;
};
// The groups, each in its *_commands.cpp.
extern const CommandTable kSessionCommands;   // modules, Xtras, objects, what they hold
extern const CommandTable kCheckCommands;     // expect
extern const CommandTable kPlatformCommands;  // time, the stage, processes, windows
extern const CommandTable kVideoCommands;     // assets, sprites, members, the screen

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
  void ReleaseAll();

  // --- What commands run on.
  Session& GetSession() { return session_; }
  Host& GetHost() { return host_; }
  Platform& GetPlatform() { return platform_; }
  std::ostream& Out() { return out_; }
  // Fails the line with the message; always false.
  bool Fail(const std::string& what);
  bool Usage(const Args& args);  // fails the line with the command's usage
  // Takes what a session operation gave as the last result; false when it was not made.
  bool Take(const Outcome& outcome);
  void SetValue(const HostValue& value) { lastValue_ = value; }
  // Each of these fails the line (false) when the token is not of its kind.
  bool ToValue(const Token& token, HostValue* out);
  bool ToValues(const Args& args, size_t first, std::vector<HostValue>* out);
  bool Integer(const Token& token, int32_t* out);
  bool GuidOrNull(const Token& token, KxGuid* guid, bool* isNull);
  // instances=.. refs=.. blocks=.. host=.. interfaces=.. faults=..
  std::string CountsText();

 private:
  const Command* Find(const std::string& name) const;
  bool Execute(const Args& args, bool tolerateStatus);
  static bool Try(Interpreter& interpreter, const Args& args);
  void ReportFaults();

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
