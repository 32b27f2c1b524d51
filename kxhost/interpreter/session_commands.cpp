// The commands that run the session's operations, and those that print what it holds.
#include "host_results.h"
#include "interpreter.h"

namespace kxhost {

namespace {

bool Load(Interpreter& in, const Args& args) {
  // The table lets through one to three words, so "load x as" gets this far and is turned away by
  // the size test. A quoted "as" is a Text token and does not count as the keyword.
  bool named = args.size() == 4 && args[2].kind == Token::Word && Lowered(args[2].text) == "as";
  if (!(args.size() == 2 || named)) return in.Usage(args);
  return in.Take(in.GetSession().Load(args[1].text, named ? args[3].text : ""));
}

// args[0] is the command itself, so in "new a X 1 2" the object is args[1], the Xtra args[2] and
// the values start at index 3. The && keeps the session untouched when a value does not convert.
bool New(Interpreter& in, const Args& args) {
  if (args[1].kind != Token::Word) return in.Usage(args);
  std::vector<HostValue> values;
  return in.ToValues(args, 3, &values) && in.Take(in.GetSession().New(args[1].text, args[2].text, values));
}

// Calls by name, or by number when the method is a bare word starting with @. A quoted "@3" is a
// Text token and goes through as a method name, as does a lone @.
bool Call(Interpreter& in, const Args& args) {
  if (args[1].kind != Token::Word) return in.Fail("no object named " + args[1].text);
  std::vector<HostValue> values;
  if (!in.ToValues(args, 3, &values)) return false;
  const Token& method = args[2];
  if (method.kind == Token::Word && method.text.size() > 1 && method.text[0] == '@') {
    std::string error;
    std::vector<Token> parsed;
    // The part after @ goes through the line splitter again, so @0x10 means selector 16. A word
    // holds no blanks and gives at most one token; none comes back for "@#3", which reads as a
    // comment.
    if (!SplitScriptLine(method.text.substr(1), &parsed, &error) || parsed.size() != 1 ||
        parsed[0].kind != Token::Integer)
      return in.Fail("not a selector: " + method.text);
    return in.Take(in.GetSession().CallSelector(args[1].text, parsed[0].integer, values));
  }
  return in.Take(in.GetSession().Call(args[1].text, method.text, values));
}

bool Release(Interpreter& in, const Args& args) {
  if (args[1].kind != Token::Word) return in.Fail("no object named " + args[1].text);
  return in.Take(in.GetSession().Release(args[1].text));
}

// interface <new object> <object> <class|null> <interface>: the new object holds the
// interface, the instance stays <object>'s.
bool GetInterface(Interpreter& in, const Args& args) {
  // These locals must outlive the call below, which gets their addresses, or nullptr where the
  // script wrote null. The interface may be null as well as the class.
  KxGuid classId{}, iid{};
  bool classNull, iidNull;
  if (!in.GuidOrNull(args[3], &classId, &classNull) || !in.GuidOrNull(args[4], &iid, &iidNull))
    return false;
  if (args[2].kind != Token::Word) return in.Fail("no object named " + args[2].text);
  if (args[1].kind != Token::Word)
    return in.Fail("an object named " + args[1].text + " exists already");
  return in.Take(in.GetSession().GetInterface(args[1].text, args[2].text, classNull ? nullptr : &classId,
                                    iidNull ? nullptr : &iid));
}

bool ClassForm(Interpreter& in, const Args& args) {
  KxGuid classId{};
  bool isNull;
  return in.GuidOrNull(args[2], &classId, &isNull) &&
         in.Take(in.GetSession().ClassForm(args[1].text, isNull ? nullptr : &classId));
}

bool CanUnload(Interpreter& in, const Args& args) { return in.Take(in.GetSession().CanUnload(args[1].text)); }

bool References(Interpreter& in, const Args& args) {
  if (args[1].kind != Token::Word) return in.Fail("no object named " + args[1].text);
  return in.Take(in.GetSession().References(args[1].text));
}

bool RegistryValueOf(Interpreter& in, const Args& args) {
  return in.Take(in.GetSession().RegistryValue(args[1].text, args[2].text));
}

// Sets neither value nor status, so a script can arm failures between an operation and the expect
// that looks at its result. The count is passed on as written, zero and negative included.
bool FailAllocations(Interpreter& in, const Args& args) {
  int32_t count;
  if (!in.Integer(args[1], &count)) return false;
  in.GetHost().Allocator().FailAllocations(count);
  return true;
}

bool FailAllocationAt(Interpreter& in, const Args& args) {
  int32_t n;
  if (!in.Integer(args[1], &n)) return false;
  in.GetHost().Allocator().FailAllocationAt(n);
  return true;
}

// Goes through Take like a session operation, with only the value filled in, so that the number of
// recorded requests becomes the last result.
bool AllocationRequests(Interpreter& in, const Args&) {
  Outcome outcome;
  outcome.value = in.GetHost().Values().Integer(
      static_cast<int32_t>(in.GetHost().Allocator().Requests().size()));
  return in.Take(outcome);
}

// Alone, it shows the last value, and the status only when that is not zero. With words, it
// gathers the whole line before writing, so a token that fails to convert leaves no half-printed
// output.
bool Print(Interpreter& in, const Args& args) {
  ValueStore& values = in.GetHost().Values();
  if (args.size() == 1) {
    in.Out() << values.Describe(in.LastValue());
    if (in.LastStatus() != 0) in.Out() << " (status " << ResultText(in.LastStatus()) << ")";
    in.Out() << "\n";
    return true;
  }
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {
    // The blank depends on what has been gathered, not on the position: after a leading empty text
    // the next word gets none.
    if (!line.empty()) line += ' ';
    HostValue value;
    if (args[i].kind == Token::Text || args[i].kind == Token::Word) {
      line += args[i].text;  // prose: printed as written
    } else if (in.ToValue(args[i], &value)) {
      line += values.Describe(value);
    } else {
      return false;
    }
  }
  in.Out() << line << "\n";
  return true;
}

bool PrintCounts(Interpreter& in, const Args&) {
  in.Out() << in.CountsText() << "\n";
  return true;
}

// Writes one line a method: selector, name and argument count, with a + after the count when the
// method is variadic, as in "3 play 2+".
bool PrintMethods(Interpreter& in, const Args& args) {
  const Session::Xtra* xtra = in.GetSession().FindXtra(args[1].text);
  if (!xtra) return in.Fail("no Xtra named " + args[1].text);
  for (const MessageMethod& method : xtra->table.methods)
    in.Out() << method.selector << " " << method.name << " " << method.argumentCount
         << (method.variadic ? "+" : "") << "\n";
  return true;
}

bool PrintRegistry(Interpreter& in, const Args&) {
  for (const RegistryEntry& entry : in.GetHost().Registration().Store().Entries()) {
    if (entry.values.empty()) continue;
    // entry.module is an index into the module list, so the list must keep its order for as long
    // as registry entries refer to it.
    in.Out() << "entry " << in.GetHost().Modules().List()[entry.module]->name << " " << GuidText(entry.classId)
         << " " << GuidText(entry.interfaceId) << "\n";
    for (const auto& value : entry.values)
      in.Out() << "  " << value.first << " (" << value.second.type
           << ") = " << DescribeRegistryValue(value.second) << "\n";
  }
  return true;
}

// The counts leave out the command word: a least of 2 means args[1] and args[2] exist, which the
// functions rely on when they index without a check. The last column is true for just the
// functions that end in Take.
const Command kRows[] = {
    {"load", "load <path> [as <name>]", 1, 3, Load, true},
    {"new", "new <object> <xtra> [arguments]", 2, kAnyCount, New, true},
    {"call", "call <object> <method|@selector> [arguments]", 2, kAnyCount, Call, true},
    {"release", "release <object>", 1, 1, Release, true},
    {"regvalue", "regvalue <xtra> <key>", 2, 2, RegistryValueOf, true},
    {"classform", "classform <module> <class|null>", 2, 2, ClassForm, true},
    {"interface", "interface <new object> <object> <class|null> <interface>", 4, 4,
     GetInterface, true},
    {"canunload", "canunload <module>", 1, 1, CanUnload, true},
    {"refs", "refs <object>", 1, 1, References, true},
    {"print", "print [words and values]", 0, kAnyCount, Print, false},
    {"counts", "counts", 0, 0, PrintCounts, false},
    {"registry", "registry", 0, 0, PrintRegistry, false},
    {"methods", "methods <xtra>", 1, 1, PrintMethods, false},
    {"failalloc", "failalloc <count>", 1, 1, FailAllocations, false},
    {"failallocat", "failallocat <n>", 1, 1, FailAllocationAt, false},
    {"allocations", "allocations", 0, 0, AllocationRequests, true},
};

}  // namespace

// The extern declaration in interpreter.h gives this const external linkage; without that include
// it would be private to this source file and the interpreter could not link to it.
const CommandTable kSessionCommands = {kRows, sizeof kRows / sizeof kRows[0]};

}  // namespace kxhost
