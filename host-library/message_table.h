#pragma once
// A scripting Xtra's message table, as registered under "msgTable": the "xtra NAME" line,
// then method lines, "--" comments anywhere. The n-th method line (from 0, "new" first)
// is the selector the host puts in the call record.
#include <string>
#include <vector>

namespace kxhost {

struct MessageMethod {
  std::string name;
  int selector = 0;
  bool global = false;    // a "*" line: called without an object in scripts
  int argumentCount = 0;  // declared arguments, "object me" not counted
  bool variadic = false;  // a "*" argument: any count
};

struct MessageTable {
  std::string xtraName;
  std::vector<MessageMethod> methods;

  const MessageMethod* Find(const std::string& name) const;  // letter case ignored
};

// False, with the reason in *error, when the text has no "xtra" line first.
bool ParseMessageTable(const std::string& text, MessageTable* table, std::string* error);

}  // namespace kxhost
