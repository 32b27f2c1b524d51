#pragma once
// The kxhost script language: one command a line (kxhost/README.md lists them). Each line
// runs against the host; a line that fails reports "<source>:<line>: <what>" and the script
// goes on. The last result (a value and a status) is what `expect` and `print` look at.
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host.h"
#include "message_table.h"
#include "platform.h"
#include "script_line.h"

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
  void ReleaseAll();

 private:
  struct Xtra {
    std::string name;
    KxGuid classId{};
    KxGuid interfaceId{};
    MessageTable table;
  };
  struct Object {
    void* face = nullptr;              // the interface the script holds, one reference
    InstanceRecord* instance = nullptr; // the host's reference, or null when not held
    const Xtra* xtra = nullptr;        // null for an interface without a message table
    KxGuid interfaceId{};               // which interface `face` is
  };
  typedef std::vector<Token> Args;

  bool Execute(const Args& args, bool tolerateStatus);
  bool Fail(const std::string& what);
  bool NeedCount(const Args& args, size_t least, size_t most, const char* usage);
  bool ToValue(const Token& token, HostValue* out);
  bool ObjectNamed(const Token& token, Object** out);
  bool ModuleNamed(const Token& token, Module** out);
  bool GuidOrNull(const Token& token, KxGuid* guid, bool* isNull);
  bool Integer(const Token& token, int32_t* out);

  struct Command {
    const char* name;
    bool (Interpreter::*run)(const Args& args);
    bool result;  // sets the last result and status
  };
  static const Command kCommands[];

  bool Load(const Args& args);
  bool New(const Args& args);
  bool Call(const Args& args);
  bool CallObject(Object& object, int selector, const Args& args, size_t first);
  bool Release(const Args& args);
  bool Expect(const Args& args);
  bool ExpectCounts(const Args& args);
  bool Print(const Args& args);
  bool PrintCounts(const Args& args);
  bool PrintRegistry(const Args& args);
  bool PrintMethods(const Args& args);
  bool RegistryValueOf(const Args& args);
  bool ClassForm(const Args& args);
  bool GetInterface(const Args& args);
  bool CanUnload(const Args& args);
  bool References(const Args& args);
  bool FailAllocations(const Args& args);
  bool Wait(const Args& args);
  bool Spawn(const Args& args);
  bool WaitExit(const Args& args);
  bool Kill(const Args& args);
  bool WaitWindow(const Args& args);
  bool CloseWindow(const Args& args);
  bool NoWindow(const Args& args);
  bool Stage(const Args& args);
  bool Property(const Args& args);
  void ReportFaults();
  std::string CountsText() const;

  Host& host_;
  Platform& platform_;
  std::ostream& out_;
  std::ostream& errors_;
  std::string source_ = "script";
  int line_ = 0;
  int failures_ = 0;
  size_t faultsSeen_ = 0;
  HostValue lastValue_{};
  KxResult lastStatus_ = 0;
  std::map<std::string, Xtra> xtras_;   // by lowered name
  std::map<std::string, Object> objects_;
  std::vector<std::string> objectOrder_;  // creation order, for the final release
  std::map<std::string, Module*> modules_;  // by lowered name
};

}  // namespace kxhost
