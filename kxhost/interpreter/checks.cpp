// `expect`: the last result, its status, a text's form, and the host's counts.
#include <map>
#include <regex>
#include <sstream>

#include "host_results.h"
#include "interpreter.h"

namespace kxhost {

namespace {

bool ExpectCounts(Interpreter& in, const Args& args);

// A bare word can pick one of the named forms; anything else, including a word such as `void`, is
// taken as a value to compare with the last one. A quoted "status" is therefore a text to compare,
// not a form.
bool Expect(Interpreter& in, const Args& args) {
  std::string what = args[1].kind == Token::Word ? Lowered(args[1].text) : "";
  ValueStore& values = in.GetHost().Values();
  if (what == "status") {
    int32_t code;
    if (args.size() != 3) return in.Usage(args);
    if (!in.Integer(args[2], &code)) return false;
    if (in.LastStatus() == code) return true;
    return in.Fail("expected status " + ResultText(code) + ", got " + ResultText(in.LastStatus()));
  }
  if (what == "matches") {
    std::string text;
    if (args.size() != 3) return in.Usage(args);
    if (!values.ToText(in.LastValue(), &text))
      return in.Fail("expected a text to match, got " + values.Describe(in.LastValue()));
    try {
      // The pattern must cover the whole text: `b` does not match `abc`. A malformed pattern
      // throws while the regex is built, and the catch turns that into a failed line, so the
      // script goes on.
      if (std::regex_match(text, std::regex(args[2].text))) return true;
    } catch (const std::regex_error& e) {
      return in.Fail(std::string("not a regular expression: ") + e.what());
    }
    return in.Fail("expected a text matching " + args[2].text + ", got " +
                values.Describe(in.LastValue()));
  }
  if (what == "within") {
    // For what the platform only estimates (a stream's length): a number between two bounds.
    HostValue low, high;
    double got, from, to;
    if (args.size() != 4) return in.Usage(args);
    if (!in.ToValue(args[2], &low) || !in.ToValue(args[3], &high)) return false;
    if (!values.ToFloat(low, &from)) return in.Fail("not a number: " + values.Describe(low));
    if (!values.ToFloat(high, &to)) return in.Fail("not a number: " + values.Describe(high));
    // Both bounds count as inside, so 10 passes for 10 to 12. The comparisons come after ToFloat
    // because got is not set when the last value is no number.
    if (values.ToFloat(in.LastValue(), &got) && got >= from && got <= to) return true;
    return in.Fail("expected a number from " + values.Describe(low) + " to " +
                   values.Describe(high) + ", got " + values.Describe(in.LastValue()));
  }
  if (what == "counts") return ExpectCounts(in, args);
  HostValue wanted;
  // The size is checked only after the forms, so a misspelt form with an argument, as in `expect
  // stats 0`, gets the usage text.
  if (args.size() != 2) return in.Usage(args);
  if (!in.ToValue(args[1], &wanted)) return false;
  if (values.Equal(wanted, in.LastValue())) return true;
  return in.Fail("expected " + values.Describe(wanted) + ", got " + values.Describe(in.LastValue()));
}

// Counts that are not named must be zero: `expect counts refs=2` fails if a block is still held.
bool ExpectCounts(Interpreter& in, const Args& args) {
  HostCounts counts = in.GetHost().Counts();
  std::map<std::string, int> actual = {
      {"instances", counts.instances}, {"refs", counts.instanceReferences},
      {"blocks", counts.blocks},       {"host", counts.hostReferences},
      {"faults", counts.faults},       {"interfaces", in.GetSession().ObjectCount()}};
  std::map<std::string, int> wanted;
  for (auto& entry : actual) wanted[entry.first] = 0;  // no pairs: everything given back
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& pair = args[i].text;
    size_t equals = pair.find('=');
    std::vector<Token> number;
    std::string error;
    // Names are matched as written, so `Refs=2` is refused, and so is `refs=1.5`, whose token is
    // no integer. The test for a missing `=` comes before the substr calls that rely on its
    // position.
    if (args[i].kind != Token::Word || equals == std::string::npos ||
        !actual.count(pair.substr(0, equals)) ||
        !SplitScriptLine(pair.substr(equals + 1), &number, &error) || number.size() != 1 ||
        number[0].kind != Token::Integer)
      return in.Fail("not a count: " + pair + " (instances, refs, blocks, host, interfaces, faults)");
    wanted[pair.substr(0, equals)] = number[0].integer;
  }
  if (wanted == actual) return true;
  return in.Fail("counts differ: " + in.CountsText());
}

// No upper limit is set, so Expect checks the argument count of its forms itself. The last field
// keeps Execute from clearing the status that `expect status` reads.
const Command kRows[] = {
    {"expect",
     "expect <value> | status <code> | matches \"<regex>\" | within <low> <high> | "
     "counts [name=n ...]", 1,
     kAnyCount, Expect, false},
};

}  // namespace

const CommandTable kCheckCommands = {kRows, sizeof kRows / sizeof kRows[0]};

// The names match those that `expect counts` takes, so a pair printed here can be written back in
// a script.
std::string Interpreter::CountsText() {
  HostCounts counts = host_.Counts();
  std::ostringstream text;
  text << "instances=" << counts.instances << " refs=" << counts.instanceReferences
       << " blocks=" << counts.blocks << " host=" << counts.hostReferences
       << " interfaces=" << session_.ObjectCount() << " faults=" << counts.faults;
  return text.str();
}

}  // namespace kxhost
