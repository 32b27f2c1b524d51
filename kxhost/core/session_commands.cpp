// The commands that run the session's operations, and those that print what it holds.
#include "host_results.h"
#include "interpreter.h"

namespace kxhost {

bool Interpreter::Load(const Args& args) {
  // Only a bare word `as`, in either case, introduces a name; a quoted "as" is refused with the
  // usage. Without the clause the session gets an empty name.
  bool named = args.size() == 4 && args[2].kind == Token::Word && Lowered(args[2].text) == "as";
  if (!(args.size() == 2 || named)) return Usage(args);
  return Take(session_.Load(args[1].text, named ? args[3].text : ""));
}

// Constructor arguments start at the fourth word, so `new a b 1 2` passes two values. They are
// converted before the session is asked, so one that does not convert leaves no object made.
bool Interpreter::New(const Args& args) {
  if (args[1].kind != Token::Word) return Usage(args);
  std::vector<HostValue> values;
  return ToValues(args, 3, &values) && Take(session_.New(args[1].text, args[2].text, values));
}

bool Interpreter::Call(const Args& args) {
  if (args[1].kind != Token::Word) return Fail("no object named " + args[1].text);
  std::vector<HostValue> values;
  if (!ToValues(args, 3, &values)) return false;
  const Token& method = args[2];
  // A bare word such as `@12` calls by selector number instead of by name. A quoted "@12", or a
  // lone `@`, is still taken as a method name.
  if (method.kind == Token::Word && method.text.size() > 1 && method.text[0] == '@') {
    std::string error;
    std::vector<Token> parsed;
    // The text after `@` goes through the script's own tokenizer, so a selector is written like
    // any other integer. It must give exactly one integer token: `@12` yields 12, while `@foo`
    // fails the line.
    if (!SplitScriptLine(method.text.substr(1), &parsed, &error) || parsed.size() != 1 ||
        parsed[0].kind != Token::Integer)
      return Fail("not a selector: " + method.text);
    return Take(session_.CallSelector(args[1].text, parsed[0].integer, values));
  }
  return Take(session_.Call(args[1].text, method.text, values));
}

bool Interpreter::Release(const Args& args) {
  if (args[1].kind != Token::Word) return Fail("no object named " + args[1].text);
  return Take(session_.Release(args[1].text));
}

// interface <new object> <object> <class|null> <interface>: the new object holds the
// interface, the instance stays <object>'s.
bool Interpreter::GetInterface(const Args& args) {
  KxGuid classId{}, iid{};
  bool classNull, iidNull;
  if (!GuidOrNull(args[3], &classId, &classNull) || !GuidOrNull(args[4], &iid, &iidNull))
    return false;
  if (args[2].kind != Token::Word) return Fail("no object named " + args[2].text);
  if (args[1].kind != Token::Word)
    return Fail("an object named " + args[1].text + " exists already");
  // A null pointer, not a zeroed GUID, tells the session that the script wrote null.
  return Take(session_.GetInterface(args[1].text, args[2].text, classNull ? nullptr : &classId,
                                    iidNull ? nullptr : &iid));
}

bool Interpreter::ClassForm(const Args& args) {
  KxGuid classId{};
  bool isNull;
  return GuidOrNull(args[2], &classId, &isNull) &&
         Take(session_.ClassForm(args[1].text, isNull ? nullptr : &classId));
}

bool Interpreter::CanUnload(const Args& args) { return Take(session_.CanUnload(args[1].text)); }

bool Interpreter::References(const Args& args) {
  if (args[1].kind != Token::Word) return Fail("no object named " + args[1].text);
  return Take(session_.References(args[1].text));
}

bool Interpreter::RegistryValueOf(const Args& args) {
  return Take(session_.RegistryValue(args[1].text, args[2].text));
}

// Leaves the last result as it was, so a following `expect` or `print` still sees the operation
// before it.
bool Interpreter::FailAllocations(const Args& args) {
  int32_t count;
  if (!Integer(args[1], &count)) return false;
  host_.FailAllocations(count);
  return true;
}

// Alone, it shows the last value, and the status only when that is not 0. With words, it builds
// the whole line first, so a token that does not convert prints nothing.
bool Interpreter::Print(const Args& args) {
  ValueStore& values = host_.Values();
  if (args.size() == 1) {
    out_ << values.Describe(lastValue_);
    if (lastStatus_ != 0) out_ << " (status " << ResultText(lastStatus_) << ")";
    out_ << "\n";
    return true;
  }
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {
    // The space depends on the text so far, not on the position: an empty first word adds no
    // leading space.
    if (!line.empty()) line += ' ';
    HostValue value;
    if (args[i].kind == Token::Text || args[i].kind == Token::Word) {
      line += args[i].text;  // prose: printed as written
    } else if (ToValue(args[i], &value)) {
      line += values.Describe(value);
    } else {
      return false;
    }
  }
  out_ << line << "\n";
  return true;
}

bool Interpreter::PrintCounts(const Args&) {
  out_ << CountsText() << "\n";
  return true;
}

// One line a method: selector, name, argument count, with `+` after the count when the method is
// variadic, as in `3 foo 2+`.
bool Interpreter::PrintMethods(const Args& args) {
  const Session::Xtra* xtra = session_.FindXtra(args[1].text);
  if (!xtra) return Fail("no Xtra named " + args[1].text);
  for (const MessageMethod& method : xtra->table.methods)
    out_ << method.selector << " " << method.name << " " << method.argumentCount
         << (method.variadic ? "+" : "") << "\n";
  return true;
}

bool Interpreter::PrintRegistry(const Args&) {
  for (const RegistryEntry& entry : host_.Registry().Entries()) {
    // Entries without values are left out, heading included.
    if (entry.values.empty()) continue;
    out_ << "entry " << host_.Modules()[entry.module]->name << " " << GuidText(entry.classId)
         << " " << GuidText(entry.interfaceId) << "\n";
    for (const auto& value : entry.values)
      out_ << "  " << value.first << " (" << value.second.type
           << ") = " << DescribeRegistryValue(value.second) << "\n";
  }
  return true;
}

}  // namespace kxhost
