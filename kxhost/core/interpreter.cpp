/*
 * Runs a test script against the host, one line at a time. Run puts the script's arguments into a
 * line, RunLine splits it into tokens, and Execute finds the command in kCommands and calls its
 * handler, which works on the Host or the Platform. Handlers pass results on through lastStatus_
 * and lastValue_, which later lines print or check. Loading a module fills modules_ and xtras_,
 * which must come before creating objects, and objects_ holds what is created until it is
 * released. A failed line is reported and counted, and the script goes on.
 */
#include "interpreter.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>

namespace kxhost {

namespace {

std::string Hex(KxResult result) {
  // Two characters of prefix, eight digits and the terminator make 11, so 16 is enough. The cast
  // to unsigned shows a negative result as its bit pattern: -1 becomes 0xFFFFFFFF.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(result));
  return text;
}

// The extension is sought only after the last slash, so dots in folder names do not cut the path:
// "out/v1.2/demo.x32" gives "demo". A name that begins with its only dot is kept whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// $1 to $9 become the script's arguments; $$ is a dollar sign.
bool Substitute(const std::string& line, const std::vector<std::string>& arguments,
                std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < line.size(); ++i) {
    // A dollar sign at the very end of the line has nothing after it to read and is copied as it
    // is.
    if (line[i] != '$' || i + 1 >= line.size()) {
      *out += line[i];
      continue;
    }
    char next = line[i + 1];
    if (next == '$') {
      *out += '$';
      ++i;
    } else if (next >= '1' && next <= '9') {
      // One digit is read, so "$1" is arguments[0] and "$12" is the first argument followed by a
      // 2. The inserted text is not scanned again, so a dollar sign inside an argument stays as it
      // is.
      size_t n = static_cast<size_t>(next - '1');
      if (n >= arguments.size()) {
        *error = std::string("the script was given no argument $") + next;
        return false;
      }
      *out += arguments[n];
      ++i;
    } else {
      *out += '$';
    }
  }
  return true;
}

}  // namespace

Interpreter::Interpreter(Host& host, Platform& platform, std::ostream& out, std::ostream& errors)
    : host_(host), platform_(platform), out_(out), errors_(errors) {
  // The handle is read when the source is called, not now, so a stage shown after construction can
  // be found.
  host_.SetStageSource([this] { return platform_.StageHandle(); });
}

// Releasing runs module code and uses host_ and errors_, which are held by reference, so the host,
// the platform and the streams must outlive the interpreter.
Interpreter::~Interpreter() { ReleaseAll(); }

void Interpreter::ReleaseAll() {
  // Latest first: an object made later may hold on to an earlier one.
  for (auto name = objectOrder_.rbegin(); name != objectOrder_.rend(); ++name) {
    auto found = objects_.find(*name);
    if (found == objects_.end()) continue;
    // Copied because erasing the entry destroys it. The object leaves the table before any module
    // code runs.
    Object object = found->second;
    objects_.erase(found);
    auto* face = static_cast<KxUnknown*>(object.face);
    // The interface goes first, while the host's own reference still keeps the instance alive;
    // ReleaseInstance then gives that one back. Objects made by `interface` carry no instance, and
    // ReleaseInstance ignores null.
    face->ops->release(face);
    host_.ReleaseInstance(object.instance);
  }
  objectOrder_.clear();
  ReportFaults();  // a destroy routine's breaches count too
}

// Returns the failures counted so far. The counter is not reset here, so a second run on the same
// interpreter adds to the first. Objects still held at the end stay held until ReleaseAll or the
// destructor.
int Interpreter::Run(std::istream& script, const std::string& source,
                     const std::vector<std::string>& arguments) {
  source_ = source;
  int number = 0;
  for (std::string raw; std::getline(script, raw);) {
    // Every line read is counted, blank ones included, so messages match the line numbers of the
    // script.
    ++number;
    std::string line, error;
    if (!Substitute(raw, arguments, &line, &error)) {
      // RunLine, which normally sets line_, is not reached for this line, and Fail prints it.
      line_ = number;
      Fail(error);
      continue;
    }
    // Arguments are already inserted at this point, so their text is split into tokens together
    // with the rest of the line.
    RunLine(line, number);
  }
  return failures_;
}

bool Interpreter::RunLine(const std::string& line, int number) {
  line_ = number;
  Args args;
  std::string error;
  if (!SplitScriptLine(line, &args, &error)) return Fail(error);
  // A line without tokens is a success and leaves the last status and value as they were.
  if (args.empty()) return true;
  bool ok = Execute(args, false);
  // Looked at after every command, so a breach of the host's rules is reported at the line that
  // caused it. It adds to the failures but does not change this line's own answer.
  ReportFaults();
  return ok;
}

// faultsSeen_ is how far into the host's list has been reported. With three faults and one seen,
// entries 1 and 2 are reported and the mark moves to 3, so each fault fails the script once. This
// relies on the list only growing.
void Interpreter::ReportFaults() {
  const std::vector<std::string>& faults = host_.Faults();
  for (; faultsSeen_ < faults.size(); ++faultsSeen_) Fail(faults[faultsSeen_]);
}

// Returning false in every case lets a handler end with `return Fail(...)` or `step ||
// Fail(error)`. The flush puts the message out before later module code can end the process.
bool Interpreter::Fail(const std::string& what) {
  ++failures_;
  errors_ << source_ << ":" << line_ << ": " << what << "\n";
  errors_.flush();
  return false;
}

// The limits include the command word itself: `wait 50` has a count of 2.
bool Interpreter::NeedCount(const Args& args, size_t least, size_t most, const char* usage) {
  if (args.size() >= least && args.size() <= most) return true;
  return Fail(std::string("usage: ") + usage);
}

// Turns a script token into a host value. A bare word is refused unless it is void in any case, so
// a text that lost its quotes is reported and not passed on as something else.
bool Interpreter::ToValue(const Token& token, HostValue* out) {
  ValueStore& values = host_.Values();
  switch (token.kind) {
    case Token::Integer: *out = values.Integer(token.integer); return true;
    case Token::Float: *out = values.Float(token.number); return true;
    case Token::Text: *out = values.Text(token.text); return true;
    case Token::Symbol: *out = values.Symbol(token.text); return true;
    case Token::Word:
      if (Lowered(token.text) == "void") {
        *out = values.Void();
        return true;
      }
      break;
  }
  return Fail("not a value: " + token.text + " (write texts in double quotes)");
}

bool Interpreter::Integer(const Token& token, int32_t* out) {
  // There is no rounding: a float token such as 2.0 is refused as well.
  if (token.kind != Token::Integer) return Fail("not an integer: " + token.text);
  *out = token.integer;
  return true;
}

// Object names are matched exactly as written, while module and Xtra names are lowered first. The
// pointer handed out leads into objects_ and is good only until that entry is erased.
bool Interpreter::ObjectNamed(const Token& token, Object** out) {
  auto found = objects_.find(token.text);
  if (token.kind != Token::Word || found == objects_.end())
    return Fail("no object named " + token.text);
  *out = &found->second;
  return true;
}

bool Interpreter::ModuleNamed(const Token& token, Module** out) {
  auto found = modules_.find(Lowered(token.text));
  if (found == modules_.end()) return Fail("no module named " + token.text + " is loaded");
  *out = found->second;
  return true;
}

// For null the guid is left alone and only isNull is set; callers then pass a null pointer to the
// module, which lets a script try that case. Callers must look at isNull before using guid.
bool Interpreter::GuidOrNull(const Token& token, KxGuid* guid, bool* isNull) {
  *isNull = token.kind == Token::Word && Lowered(token.text) == "null";
  if (*isNull) return true;
  if (token.kind == Token::Word && ParseGuid(token.text, guid)) return true;
  return Fail("not a GUID (or null): " + token.text);
}

// The commands. Those with a result start it afresh and fail their line on a non-zero
// status unless `try` says it is expected; the others (print, expect...) look at it.
const Interpreter::Command Interpreter::kCommands[] = {
    {"load", &Interpreter::Load, true},
    {"new", &Interpreter::New, true},
    {"call", &Interpreter::Call, true},
    {"release", &Interpreter::Release, true},
    {"regvalue", &Interpreter::RegistryValueOf, true},
    {"classform", &Interpreter::ClassForm, true},
    {"interface", &Interpreter::GetInterface, true},
    {"canunload", &Interpreter::CanUnload, true},
    {"refs", &Interpreter::References, true},
    {"waitexit", &Interpreter::WaitExit, true},
    {"expect", &Interpreter::Expect, false},
    {"print", &Interpreter::Print, false},
    {"counts", &Interpreter::PrintCounts, false},
    {"registry", &Interpreter::PrintRegistry, false},
    {"methods", &Interpreter::PrintMethods, false},
    {"failalloc", &Interpreter::FailAllocations, false},
    {"wait", &Interpreter::Wait, false},
    {"stage", &Interpreter::Stage, false},
    {"spawn", &Interpreter::Spawn, false},
    {"kill", &Interpreter::Kill, false},
    {"waitwindow", &Interpreter::WaitWindow, false},
    {"close", &Interpreter::CloseWindow, false},
    {"nowindow", &Interpreter::NoWindow, false},
    {"set", &Interpreter::Property, false},
    {"get", &Interpreter::Property, false},
    {"event", &Interpreter::Property, false},
};

// Finds and runs one command. tolerateStatus covers only a non-zero status from the module or
// host; wrong usage, unknown names and other failures of the handler still fail the line under
// `try`.
bool Interpreter::Execute(const Args& args, bool tolerateStatus) {
  if (args[0].kind != Token::Word) return Fail("a line must begin with a command");
  const std::string command = Lowered(args[0].text);
  if (command == "try") {
    if (args.size() < 2) return Fail("usage: try <command> [arguments]");
    // The word `try` is cut off, so the command is again args[0] and the handlers' argument
    // positions and counts hold unchanged.
    return Execute(Args(args.begin() + 1, args.end()), true);
  }
  for (const Command& entry : kCommands) {
    if (command != entry.name) continue;
    // Cleared before the handler runs, so a command that sets no status does not inherit one from
    // an earlier line. Commands without a result leave it alone, which is what lets `expect
    // status` and `print` read it.
    if (entry.result) lastStatus_ = 0;
    // A false answer means the handler has already reported its failure; reporting again would
    // count it twice.
    if (!(this->*entry.run)(args)) return false;
    if (entry.result && lastStatus_ != 0 && !tolerateStatus)
      return Fail(args[0].text + " gave " + Hex(lastStatus_) +
                  " (write `try` before it to expect that)");
    return true;
  }
  return Fail("unknown command " + args[0].text);
}

bool Interpreter::PrintCounts(const Args& args) {
  if (!NeedCount(args, 1, 1, "counts")) return false;
  out_ << CountsText() << "\n";
  return true;
}

bool Interpreter::PrintMethods(const Args& args) {
  if (!NeedCount(args, 2, 2, "methods <xtra>")) return false;
  auto found = xtras_.find(Lowered(args[1].text));
  if (found == xtras_.end()) return Fail("no Xtra named " + args[1].text);
  // The argument count is a minimum when followed by a plus: "2+" means two or more.
  for (const MessageMethod& method : found->second.table.methods)
    out_ << method.selector << " " << method.name << " " << method.argumentCount
         << (method.variadic ? "+" : "") << "\n";
  return true;
}

bool Interpreter::FailAllocations(const Args& args) {
  int32_t count;
  // The order of the tests matters: args[1] may be read only once the count has been accepted. The
  // other handlers rely on the same short circuit.
  if (!NeedCount(args, 2, 2, "failalloc <count>") || !Integer(args[1], &count)) return false;
  host_.FailAllocations(count);
  return true;
}

bool Interpreter::CanUnload(const Args& args) {
  Module* module;
  if (!NeedCount(args, 2, 2, "canunload <module>") || !ModuleNamed(args[1], &module)) return false;
  if (!module->entry.canUnloadNow) return Fail(module->name + " has no DllCanUnloadNow");
  // The answer goes into the last value and not the status, so a module that says 1, not yet, does
  // not fail the line; the script compares it with `expect`.
  lastValue_ = host_.Values().Integer(module->entry.canUnloadNow());
  return true;
}

bool Interpreter::References(const Args& args) {
  Object* object;
  if (!NeedCount(args, 2, 2, "refs <object>") || !ObjectNamed(args[1], &object)) return false;
  if (!object->instance) return Fail(args[1].text + " holds no instance of its own");
  // The count includes the host's own reference that `new` keeps, so an object whose interface
  // holds one reference shows 2.
  lastValue_ = host_.Values().Integer(object->instance->references);
  return true;
}

bool Interpreter::Wait(const Args& args) {
  int32_t ms;
  if (!NeedCount(args, 2, 2, "wait <milliseconds>") || !Integer(args[1], &ms)) return false;
  platform_.Wait(ms);
  return true;
}

bool Interpreter::WaitExit(const Args& args) {
  int32_t ms, code = 0;
  std::string error;
  if (!NeedCount(args, 3, 3, "waitexit <process> <milliseconds>") || !Integer(args[2], &ms))
    return false;
  if (!platform_.WaitExit(args[1].text, ms, &code, &error)) return Fail(error);
  // The exit code is a value, not a status: a process that ends with 3 passes this line, and the
  // script decides with `expect 3`.
  lastValue_ = host_.Values().Integer(code);
  return true;
}

bool Interpreter::Kill(const Args& args) {
  std::string error;
  if (!NeedCount(args, 2, 2, "kill <process>")) return false;
  return platform_.Kill(args[1].text, &error) || Fail(error);
}

bool Interpreter::WaitWindow(const Args& args) {
  int32_t ms;
  std::string error;
  if (!NeedCount(args, 3, 3, "waitwindow \"<title>\" <milliseconds>") || !Integer(args[2], &ms))
    return false;
  return platform_.WaitWindow(args[1].text, ms, &error) || Fail(error);
}

bool Interpreter::NoWindow(const Args& args) {
  int32_t ms;
  std::string error;
  if (!NeedCount(args, 3, 3, "nowindow \"<title>\" <milliseconds>") || !Integer(args[2], &ms))
    return false;
  // The wait is turned round: finding the window is the failure, and the message from an
  // unsuccessful wait is not needed.
  if (!platform_.WaitWindow(args[1].text, ms, &error)) return true;
  return Fail("a window titled with \"" + args[1].text + "\" is shown");
}

bool Interpreter::CloseWindow(const Args& args) {
  std::string error;
  if (!NeedCount(args, 2, 2, "close \"<title>\"")) return false;
  return platform_.CloseWindow(args[1].text, &error) || Fail(error);
}

// Properties and events belong to asset and sprite objects; no loaded Xtra offers one yet.
bool Interpreter::Property(const Args& args) {
  Object* object;
  if (args.size() < 2) return Fail("usage: " + args[0].text + " <object> ...");
  if (!ObjectNamed(args[1], &object)) return false;
  return Fail(args[1].text + " has no properties or events (it is a scripting object)");
}

bool Interpreter::Load(const Args& args) {
  // The long form is exactly four tokens with `as` third; then the fourth is the name, otherwise
  // the file name without its extension.
  bool named = args.size() == 4 && args[2].kind == Token::Word && Lowered(args[2].text) == "as";
  if (!(args.size() == 2 || named)) return Fail("usage: load <path> [as <name>]");
  const std::string& path = args[1].text;
  std::string name = named ? args[3].text : BaseName(path);
  // Names are compared in lower case, so "Demo" and "demo" clash. This comes before LoadModule so
  // that a refused name loads nothing.
  if (modules_.count(Lowered(name))) return Fail("a module named " + name + " is loaded already");
  ModuleExports entry{};
  std::string error;
  if (!platform_.LoadModule(path, &entry, &error)) return Fail(error);
  Module* module = nullptr;
  lastStatus_ = host_.AddModule(name, entry, &module, &error);
  // Kept even when the status is a failure, as long as the host made a module, so later lines can
  // still name it.
  if (module) modules_[Lowered(name)] = module;
  if (lastStatus_ != 0) {
    // The status fails the line unless `try` expects it; the step that gave it is told here.
    errors_ << source_ << ":" << line_ << ": (loading " << name << ": " << error << ")\n";
    lastValue_ = host_.Values().Integer(lastStatus_);
    // True although loading failed: Execute looks at lastStatus_ and decides, depending on `try`,
    // whether the line fails.
    return true;
  }
  // Scripting Xtras are known by the name their message table gives.
  for (const RegistryEntry& entry : host_.Registry().Entries()) {
    std::string text;
    // The registry holds the entries of all modules, so those of others are passed over, as are
    // entries with no message table.
    if (entry.module != module->index || !entry.Text("msgTable", &text)) continue;
    Xtra xtra;
    if (!ParseMessageTable(text, &xtra.table, &error))
      return Fail(name + " registered a message table that does not read: " + error);
    xtra.name = xtra.table.xtraName;
    xtra.classId = entry.classId;
    xtra.interfaceId = entry.interfaceId;
    // Keyed by the lowered name from the message table, not by the module's name. A later Xtra
    // with the same name takes the place of the earlier one.
    xtras_[Lowered(xtra.name)] = xtra;
  }
  lastValue_ = host_.Values().Integer(0);
  return true;
}

bool Interpreter::New(const Args& args) {
  if (args.size() < 3 || args[1].kind != Token::Word)
    return Fail("usage: new <object> <xtra> [arguments]");
  // Refused before anything is created, since storing over an existing entry would lose its
  // references.
  if (objects_.count(args[1].text)) return Fail("an object named " + args[1].text + " exists already");
  auto found = xtras_.find(Lowered(args[2].text));
  if (found == xtras_.end()) return Fail("no loaded Xtra is named " + args[2].text);
  const Xtra& xtra = found->second;
  const MessageMethod* method = xtra.table.Find("new");
  Object object;
  object.xtra = &xtra;
  object.interfaceId = xtra.interfaceId;
  std::string error;
  // With true for keepReference the object holds two things: the interface in face and the host's
  // reference in instance. `release` and ReleaseAll give back both.
  lastStatus_ = host_.CreateInstance(xtra.classId, xtra.interfaceId, true, &object.face,
                                     &object.instance, &error);
  if (lastStatus_ != 0) {
    lastValue_ = host_.Values().Integer(lastStatus_);
    if (!error.empty()) errors_ << source_ << ":" << line_ << ": (" << error << ")\n";
    return true;
  }
  // Stored before the Xtra's own `new` method is called, so if that method gives a bad status the
  // object still exists and its references are released later.
  objects_[args[1].text] = object;
  objectOrder_.push_back(args[1].text);
  if (!method) return true;  // a table without "new": nothing to call
  // The first three tokens are the command, the object and the Xtra; arguments for the method
  // start at index 3.
  return CallObject(objects_[args[1].text], method->selector, args, 3);
}

bool Interpreter::Call(const Args& args) {
  Object* object;
  if (args.size() < 3) return Fail("usage: call <object> <method|@selector> [arguments]");
  if (!ObjectNamed(args[1], &object)) return false;
  const Token& method = args[2];
  // A lone "@" is not taken as a selector and goes on to the lookup by name.
  if (method.kind == Token::Word && method.text.size() > 1 && method.text[0] == '@') {
    std::string error;
    std::vector<Token> parsed;
    // The part after "@" is read by the same splitter as script lines and must be exactly one
    // integer: "@12" calls selector 12, "@x" is refused. This route skips the message table, so
    // argument counts are not checked.
    if (!SplitScriptLine(method.text.substr(1), &parsed, &error) || parsed.size() != 1 ||
        parsed[0].kind != Token::Integer)
      return Fail("not a selector: " + method.text);
    return CallObject(*object, parsed[0].integer, args, 3);
  }
  if (!object->xtra) return Fail(args[1].text + " has no message table: call it by @selector");
  const MessageMethod* found = object->xtra->table.Find(method.text);
  if (!found) return Fail(object->xtra->name + " has no method " + method.text);
  int given = static_cast<int>(args.size() - 3);
  // With a declared count of 2, one argument is refused either way; three are refused for a plain
  // method and accepted for a variadic one.
  if (given < found->argumentCount || (given > found->argumentCount && !found->variadic)) {
    std::ostringstream what;
    what << found->name << " takes " << found->argumentCount << " argument"
         << (found->argumentCount == 1 ? "" : "s") << ", " << given << " given";
    return Fail(what.str());
  }
  return CallObject(*object, found->selector, args, 3);
}

// Makes the call for both `new` and `call`. Arguments are converted first, and one that is not a
// value stops the line before the Xtra is entered.
bool Interpreter::CallObject(Object& object, int selector, const Args& args, size_t first) {
  // Entry 3 is `Call` only on a scripting interface; on another it is something else.
  if (object.interfaceId != kIidScripting)
    return Fail(args[1].text + " holds " + GuidText(object.interfaceId) +
                ", not the scripting interface");
  // One void value beyond the arguments: an Xtra that reads one more than it was given
  // reads void rather than whatever follows.
  std::vector<HostValue> values(args.size() - first + 1, host_.Values().Void());
  for (size_t i = first; i < args.size(); ++i)
    if (!ToValue(args[i], &values[i - first])) return false;
  // For `call obj add 1 2` there are five tokens and first is 3, so values has three entries while
  // argumentCount is 2: the spare void is not announced. The record points into values, which must
  // live until the call returns.
  CallRecord record{};
  record.methodSelector = selector;
  record.result = host_.Values().Void();
  record.argumentCount = static_cast<uint32_t>(args.size() - first);
  record.arguments = values.data();
  auto* scripting = static_cast<XtraScripting*>(object.face);
  lastStatus_ = scripting->ops->Call(scripting, &record);
  // Taken whatever the status is. The result starts as void, so a method that sets none leaves
  // void as the last value.
  lastValue_ = record.result;
  return true;
}

bool Interpreter::Release(const Args& args) {
  Object* object;
  if (!NeedCount(args, 2, 2, "release <object>") || !ObjectNamed(args[1], &object)) return false;
  // The pointer leads into the entry erased on the next line, so the parts still needed are copied
  // out.
  Object held = *object;
  objects_.erase(args[1].text);
  objectOrder_.erase(std::remove(objectOrder_.begin(), objectOrder_.end(), args[1].text),
                     objectOrder_.end());
  auto* face = static_cast<KxUnknown*>(held.face);
  // The last value is the count the module's release answers, taken before the host's own
  // reference is given back, so it can be above zero even for an object that is about to be
  // destroyed.
  lastValue_ = host_.Values().Integer(static_cast<int32_t>(face->ops->release(face)));
  host_.ReleaseInstance(held.instance);
  return true;
}

bool Interpreter::Expect(const Args& args) {
  if (args.size() < 2) return Fail("usage: expect <value> | status <code> | matches \"<regex>\" | counts ...");
  // Only bare words select a form: `expect "status"` with quotes compares the last value with that
  // text.
  std::string what = args[1].kind == Token::Word ? Lowered(args[1].text) : "";
  ValueStore& values = host_.Values();
  if (what == "status") {
    int32_t code;
    if (!NeedCount(args, 3, 3, "expect status <code>") || !Integer(args[2], &code)) return false;
    if (lastStatus_ == code) return true;
    return Fail("expected status " + Hex(code) + ", got " + Hex(lastStatus_));
  }
  if (what == "matches") {
    std::string text;
    if (!NeedCount(args, 3, 3, "expect matches \"<regex>\"")) return false;
    if (!values.ToText(lastValue_, &text))
      return Fail("expected a text to match, got " + values.Describe(lastValue_));
    try {
      // The whole text must match, not a part of it: "a+" matches "aaa" but not "baa". The pattern
      // is built inside the try block because a malformed one throws.
      if (std::regex_match(text, std::regex(args[2].text))) return true;
    } catch (const std::regex_error& e) {
      return Fail(std::string("not a regular expression: ") + e.what());
    }
    return Fail("expected a text matching " + args[2].text + ", got " + values.Describe(lastValue_));
  }
  if (what == "counts") return ExpectCounts(args);
  HostValue wanted;
  if (!NeedCount(args, 2, 2, "expect <value>") || !ToValue(args[1], &wanted)) return false;
  if (values.Equal(wanted, lastValue_)) return true;
  return Fail("expected " + values.Describe(wanted) + ", got " + values.Describe(lastValue_));
}

bool Interpreter::ExpectCounts(const Args& args) {
  HostCounts counts = host_.Counts();
  // These keys are also the names a script may use; a count added here must be added to CountsText
  // and to the message below as well.
  std::map<std::string, int> actual = {
      {"instances", counts.instances}, {"refs", counts.instanceReferences},
      {"blocks", counts.blocks},       {"host", counts.hostReferences},
      {"faults", counts.faults},       {"interfaces", static_cast<int>(objects_.size())}};
  std::map<std::string, int> wanted;
  for (auto& entry : actual) wanted[entry.first] = 0;  // no pairs: everything given back
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& pair = args[i].text;
    size_t equals = pair.find('=');
    std::vector<Token> number;
    std::string error;
    // The missing equals sign is tested before pair is cut at that position. The number must be a
    // single integer token, so "refs=" and "refs=two" are refused.
    if (args[i].kind != Token::Word || equals == std::string::npos ||
        !actual.count(pair.substr(0, equals)) ||
        !SplitScriptLine(pair.substr(equals + 1), &number, &error) || number.size() != 1 ||
        number[0].kind != Token::Integer)
      return Fail("not a count: " + pair + " (instances, refs, blocks, host, interfaces, faults)");
    wanted[pair.substr(0, equals)] = number[0].integer;
  }
  // All six counts are compared, and those not named must be zero: `expect counts instances=1
  // refs=2` fails if one block is still allocated.
  if (wanted == actual) return true;
  return Fail("counts differ: " + CountsText());
}

// Uses the same names and form as `expect counts` accepts, so a printed line can be copied into a
// script as the expected state.
std::string Interpreter::CountsText() const {
  HostCounts counts = host_.Counts();
  std::ostringstream text;
  text << "instances=" << counts.instances << " refs=" << counts.instanceReferences
       << " blocks=" << counts.blocks << " host=" << counts.hostReferences
       << " interfaces=" << objects_.size() << " faults=" << counts.faults;
  return text.str();
}

bool Interpreter::Print(const Args& args) {
  ValueStore& values = host_.Values();
  if (args.size() == 1) {
    // Without arguments the last result is shown, with its status only when that is not zero.
    out_ << values.Describe(lastValue_);
    if (lastStatus_ != 0) out_ << " (status " << Hex(lastStatus_) << ")";
    out_ << "\n";
    return true;
  }
  std::string line;
  for (size_t i = 1; i < args.size(); ++i) {
    if (!line.empty()) line += ' ';
    HostValue value;
    // The word void is printed as a word here, although ToValue would accept it as a value.
    if (args[i].kind == Token::Text || args[i].kind == Token::Word) {
      line += args[i].text;  // prose: printed as written
    } else if (ToValue(args[i], &value)) {
      line += values.Describe(value);
    } else {
      // The line is written only once it is complete, so a bad argument leaves no partial output.
      return false;
    }
  }
  out_ << line << "\n";
  return true;
}

bool Interpreter::PrintRegistry(const Args& args) {
  if (!NeedCount(args, 1, 1, "registry")) return false;
  for (const RegistryEntry& entry : host_.Registry().Entries()) {
    // Entries under which nothing was put are left out of the listing.
    if (entry.values.empty()) continue;
    out_ << "entry " << host_.Modules()[entry.module]->name << " " << GuidText(entry.classId)
         << " " << GuidText(entry.interfaceId) << "\n";
    for (const auto& value : entry.values)
      out_ << "  " << value.first << " (" << value.second.type
           << ") = " << DescribeRegistryValue(value.second) << "\n";
  }
  return true;
}

// regvalue <xtra name or registered symbol> <key>: the value as the last result.
bool Interpreter::RegistryValueOf(const Args& args) {
  if (!NeedCount(args, 3, 3, "regvalue <xtra> <key>")) return false;
  std::string wanted = Lowered(args[1].text);
  const RegistryEntry* found = nullptr;
  auto xtra = xtras_.find(wanted);
  for (const RegistryEntry& entry : host_.Registry().Entries()) {
    std::string symbol;
    // A known Xtra name is matched by its class and interface together; otherwise the name is
    // compared, in lower case, with the symbolString of each entry.
    bool named = xtra != xtras_.end() ? entry.classId == xtra->second.classId &&
                                            entry.interfaceId == xtra->second.interfaceId
                                      : entry.Text("symbolString", &symbol) &&
                                            Lowered(symbol) == wanted;
    // The search goes on after a match, so of several matching entries the last one registered in
    // the list is used.
    if (named) found = &entry;
  }
  if (!found) return Fail("nothing is registered as " + args[1].text);
  const RegistryValue* value = found->Find(args[2].text);
  if (!value) return Fail(args[1].text + " registered no " + args[2].text);
  ValueStore& values = host_.Values();
  if (value->type == kRegistryTypeText) {
    lastValue_ = values.Text(std::string(value->bytes.begin(), value->bytes.end()));
  } else if (value->bytes.size() == 4) {
    // The four bytes are joined lowest first: 01 02 00 00 gives 513. The top byte is made unsigned
    // before it is shifted by 24, because a value of 128 or more would not fit a signed integer
    // there.
    int32_t integer = static_cast<int32_t>(value->bytes[0] | value->bytes[1] << 8 |
                                           value->bytes[2] << 16 |
                                           static_cast<uint32_t>(value->bytes[3]) << 24);
    lastValue_ = values.Integer(integer);
  } else {
    // Binary values of other sizes have no number to give, so their printed description becomes
    // the value.
    lastValue_ = values.Text(DescribeRegistryValue(*value));
  }
  return true;
}

// classform <module> <class|null>: DllGetClassForm as the module answers it.
bool Interpreter::ClassForm(const Args& args) {
  Module* module;
  KxGuid classId{};
  bool isNull;
  if (!NeedCount(args, 3, 3, "classform <module> <class|null>") || !ModuleNamed(args[1], &module) ||
      !GuidOrNull(args[2], &classId, &isNull))
    return false;
  uint32_t size = 0xFFFFFFFF;  // a form that is not written keeps these
  CreateRoutine create = nullptr;
  DestroyRoutine destroy = nullptr;
  lastStatus_ = module->entry.getClassForm(isNull ? nullptr : &classId, &size, &create, &destroy);
  // The size is the value to check. If the module writes none, 0xFFFFFFFF comes out as -1, which
  // `expect -1` can confirm.
  lastValue_ = host_.Values().Integer(static_cast<int32_t>(size));
  return true;
}

// interface <new object> <object> <class|null> <interface>: DllGetInterface on the
// instance of <object>; the new object holds the interface, the instance stays <object>'s.
bool Interpreter::GetInterface(const Args& args) {
  Object* object;
  KxGuid classId{}, iid{};
  bool classNull, iidNull;
  if (!NeedCount(args, 5, 5, "interface <new object> <object> <class|null> <interface>") ||
      !ObjectNamed(args[2], &object) || !GuidOrNull(args[3], &classId, &classNull) ||
      !GuidOrNull(args[4], &iid, &iidNull))
    return false;
  if (args[1].kind != Token::Word || objects_.count(args[1].text))
    return Fail("an object named " + args[1].text + " exists already");
  // An object made by `interface` has no instance, so a further interface must be asked of the
  // object that `new` made.
  if (!object->instance) return Fail(args[2].text + " holds no instance of its own");
  const Module* module = host_.Modules()[object->instance->form->module].get();
  const void* sentinel = &lastValue_;  // shows whether the module wrote the out pointer
  void* face = const_cast<void*>(sentinel);
  // The module's entry point is called directly, not through Host::QueryInstance, so the class
  // form's list of interfaces does not filter the request and the module's own answer is seen.
  lastStatus_ = module->entry.getInterface(object->instance->memory, classNull ? nullptr : &classId,
                                           iidNull ? nullptr : &iid, &face);
  // The value tells what happened to the out pointer: 1 means untouched, 0 set to null, 2 set to
  // something else.
  lastValue_ = host_.Values().Integer(face == sentinel ? 1 : (face ? 2 : 0));
  // An object is made only from a zero status with a pointer the module really wrote; storing the
  // sentinel would later release an address that is no interface.
  if (lastStatus_ == 0 && face && face != sentinel) {
    Object made;
    made.face = face;
    made.xtra = nullptr;
    made.interfaceId = iid;
    // A message table is attached only when both the interface and the instance's class match a
    // known Xtra. Without one, methods can be called by @selector only.
    for (const auto& xtra : xtras_)
      if (xtra.second.interfaceId == iid && xtra.second.classId == object->instance->form->classId)
        made.xtra = &xtra.second;
    objects_[args[1].text] = made;
    objectOrder_.push_back(args[1].text);
  }
  return true;
}

bool Interpreter::Spawn(const Args& args) {
  if (args.size() < 3 || args[1].kind != Token::Word)
    return Fail("usage: spawn <process> <program> [arguments]");
  std::vector<std::string> commandLine;
  // The program itself is the first element, followed by its arguments as texts.
  for (size_t i = 2; i < args.size(); ++i) commandLine.push_back(args[i].text);
  std::string error;
  return platform_.Spawn(args[1].text, commandLine, &error) || Fail(error);
}

bool Interpreter::Stage(const Args& args) {
  std::string error;
  int32_t width = 640, height = 480;
  // `stage hide` is the only form with two tokens; another single argument falls through to the
  // usage message. Without arguments the stage is shown at 640 by 480.
  if (args.size() == 2 && Lowered(args[1].text) == "hide")
    return platform_.ShowStage(false, 0, 0, &error) || Fail(error);
  if (args.size() == 3) {
    if (!Integer(args[1], &width) || !Integer(args[2], &height)) return false;
  } else if (args.size() != 1) {
    return Fail("usage: stage [<width> <height>] | stage hide");
  }
  return platform_.ShowStage(true, width, height, &error) || Fail(error);
}

}  // namespace kxhost
