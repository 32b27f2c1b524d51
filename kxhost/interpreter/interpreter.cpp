/*
 * Runs a script line by line: a line has its arguments filled in, is split into tokens and is
 * dispatched through the command tables. Commands convert their tokens with the helpers here, act
 * on the session and pass the outcome to Take, which keeps the last status and value for later
 * lines. Errors go through Fail, which counts them and returns false, so a bad line does not stop
 * the script. Faults recorded by the host are collected after a command has run and once more on
 * release.
 */
#include "interpreter.h"

#include <limits>

#include "host_results.h"

namespace kxhost {

namespace {

// $1 to $9 become the script's arguments; $$ is a dollar sign.
bool Substitute(const std::string& line, const std::vector<std::string>& arguments,
                std::string* out, std::string* error) {
  // With the one argument `a`, `$1 $$1 $x` becomes `a $1 $x`. An inserted argument is not scanned
  // again, but it goes in before the line is split, so blanks in it can separate tokens.
  out->clear();
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '$' || i + 1 >= line.size()) {
      *out += line[i];
      continue;
    }
    char next = line[i + 1];
    if (next == '$') {
      *out += '$';
      ++i;
    } else if (next >= '1' && next <= '9') {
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

namespace {

// `try` runs the rest of the line as a command whose status may be non-zero.
const Command kTry = {"try", "try <command> [arguments]", 1, kAnyCount, nullptr, false};
const CommandTable* const kGroups[] = {&kSessionCommands, &kCheckCommands, &kPlatformCommands,
                                       &kVideoCommands};

}  // namespace

Interpreter::Interpreter(Host& host, Platform& platform, std::ostream& out, std::ostream& errors)
    : host_(host), platform_(platform), session_(host, platform), out_(out), errors_(errors) {}

// Faults found here come after Run has returned its count.
Interpreter::~Interpreter() { ReleaseAll(); }

void Interpreter::ReleaseAll() {
  session_.ReleaseAll();
  ReportFaults();  // a destroy routine's breaches count too
}

// The result is the running total of failures; it is not reset between runs.
int Interpreter::Run(std::istream& script, const std::string& source,
                     const std::vector<std::string>& arguments) {
  source_ = source;
  int number = 0;
  for (std::string raw; std::getline(script, raw);) {
    ++number;
    std::string line, error;
    if (!Substitute(raw, arguments, &line, &error)) {
      // RunLine is skipped, so the number is set here; Fail would otherwise name the line before.
      line_ = number;
      Fail(error);
      continue;
    }
    RunLine(line, number);
  }
  return failures_;
}

bool Interpreter::RunLine(const std::string& line, int number) {
  line_ = number;
  Args args;
  std::string error;
  if (!SplitScriptLine(line, &args, &error)) return Fail(error);
  if (args.empty()) return true;
  bool ok = Execute(args, false);
  ReportFaults();
  return ok;
}

// faultsSeen_ remembers how far the list was read, so a fault is reported once; this needs a list
// that only grows.
void Interpreter::ReportFaults() {
  const std::vector<std::string>& faults = host_.Faults();
  for (; faultsSeen_ < faults.size(); ++faultsSeen_) Fail(faults[faultsSeen_]);
}

bool Interpreter::Fail(const std::string& what) {
  ++failures_;
  errors_ << source_ << ":" << line_ << ": " << what << "\n";
  errors_.flush();
  return false;
}

// Names are compared exactly, so callers pass them in lower case.
const Command* Interpreter::Find(const std::string& name) const {
  if (name == kTry.name) return &kTry;
  for (const CommandTable* group : kGroups)
    for (size_t i = 0; i < group->count; ++i)
      if (name == group->rows[i].name) return &group->rows[i];
  return nullptr;
}

// Commands with a result start it afresh and fail their line on a non-zero status unless
// `try` says it is expected; the others (print, expect...) look at it.
bool Interpreter::Execute(const Args& args, bool tolerateStatus) {
  if (args[0].kind != Token::Word) return Fail("a line must begin with a command");
  const Command* command = Find(Lowered(args[0].text));
  if (!command) return Fail("unknown command " + args[0].text);
  int given = static_cast<int>(args.size()) - 1;
  if (given < command->least || (command->most != kAnyCount && given > command->most))
    return Fail(std::string("usage: ") + command->usage);
  // kTry has a null run function, so it must be turned aside before the call below. Try drops the
  // first word and comes back here, where the inner command meets its own argument limits.
  if (command == &kTry) return Try(*this, args);
  // Without this, a non-zero status left by an earlier line could fail this one.
  if (command->result) lastStatus_ = 0;
  if (!command->run(*this, args)) return false;
  if (command->result && lastStatus_ != 0 && !tolerateStatus)
    return Fail(args[0].text + " gave " + ResultText(lastStatus_) +
                " (write `try` before it to expect that)");
  return true;
}

bool Interpreter::Usage(const Args& args) {
  const Command* command = Find(Lowered(args[0].text));
  if (!command) return Fail("unknown command " + args[0].text);
  return Fail(std::string("usage: ") + command->usage);
}

// Only a non-zero status is excused; a bad argument or a call that could not be made still fails
// the line.
bool Interpreter::Try(Interpreter& interpreter, const Args& args) {
  return interpreter.Execute(Args(args.begin() + 1, args.end()), true);
}

// A call that could not be made leaves the last status and value alone. A non-zero status still
// gives true, since Execute judges it.
bool Interpreter::Take(const Outcome& outcome) {
  if (!outcome.made) return Fail(outcome.error);
  lastStatus_ = outcome.status;
  lastValue_ = outcome.value;
  // The status fails the line unless `try` expects it; the step that gave it is told here.
  if (outcome.status != 0 && !outcome.error.empty())
    errors_ << source_ << ":" << line_ << ": (" << outcome.error << ")\n";
  return true;
}

bool Interpreter::ToValue(const Token& token, HostValue* out) {
  ValueStore& values = host_.Values();
  switch (token.kind) {
    case Token::Integer: *out = values.Integer(token.integer); return true;
    case Token::Float: *out = values.Float(token.number); return true;
    case Token::Text: *out = values.Text(token.text); return true;
    case Token::Symbol: *out = values.Symbol(token.text); return true;
    case Token::Word: {
      const std::string word = Lowered(token.text);
      if (word == "void") {
        *out = values.Void();
        return true;
      }
      // Floats that no number written in digits gives.
      if (word == "nan") {
        *out = values.Float(std::numeric_limits<double>::quiet_NaN());
        return true;
      }
      if (word == "inf" || word == "-inf") {
        double infinity = std::numeric_limits<double>::infinity();
        *out = values.Float(word == "inf" ? infinity : -infinity);
        return true;
      }
      break;
    }
  }
  return Fail("not a value: " + token.text + " (write texts in double quotes)");
}

bool Interpreter::ToValues(const Args& args, size_t first, std::vector<HostValue>* out) {
  // Five tokens with first 3 give two values. The size test keeps the unsigned subtraction from
  // wrapping when first lies past the end.
  out->assign(args.size() > first ? args.size() - first : 0, host_.Values().Void());
  for (size_t i = first; i < args.size(); ++i)
    if (!ToValue(args[i], &(*out)[i - first])) return false;
  return true;
}

bool Interpreter::Integer(const Token& token, int32_t* out) {
  // A float is not rounded: `3.0` is refused.
  if (token.kind != Token::Integer) return Fail("not an integer: " + token.text);
  *out = token.integer;
  return true;
}

bool Interpreter::GuidOrNull(const Token& token, KxGuid* guid, bool* isNull) {
  *isNull = token.kind == Token::Word && Lowered(token.text) == "null";
  // guid is not written for `null`, so callers must look at isNull first.
  if (*isNull) return true;
  if (token.kind == Token::Word && ParseGuid(token.text, guid)) return true;
  return Fail("not a GUID (or null): " + token.text);
}

}  // namespace kxhost
