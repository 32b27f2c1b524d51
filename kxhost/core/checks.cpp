// `expect`: the last result, its status, a text's form, and the host's counts.
#include <map>
#include <regex>
#include <sstream>

#include "host_results.h"
#include "interpreter.h"

namespace kxhost {

// The word after the command chooses the check, and anything but the three known words is compared
// as a value. That word is read before any size test, so callers must pass at least two arguments.
bool Interpreter::Expect(const Args& args) {
  std::string what = args[1].kind == Token::Word ? Lowered(args[1].text) : "";
  ValueStore& values = host_.Values();
  if (what == "status") {
    int32_t code;
    if (args.size() != 3) return Usage(args);
    if (!Integer(args[2], &code)) return false;
    if (lastStatus_ == code) return true;
    return Fail("expected status " + ResultText(code) + ", got " + ResultText(lastStatus_));
  }
  if (what == "matches") {
    std::string text;
    if (args.size() != 3) return Usage(args);
    if (!values.ToText(lastValue_, &text))
      return Fail("expected a text to match, got " + values.Describe(lastValue_));
    try {
      // The pattern must cover the whole text: ab does not match abc. It is compiled inside the
      // try because a malformed pattern throws.
      if (std::regex_match(text, std::regex(args[2].text))) return true;
    } catch (const std::regex_error& e) {
      return Fail(std::string("not a regular expression: ") + e.what());
    }
    return Fail("expected a text matching " + args[2].text + ", got " +
                values.Describe(lastValue_));
  }
  if (what == "counts") return ExpectCounts(args);
  HostValue wanted;
  if (args.size() != 2) return Usage(args);
  if (!ToValue(args[1], &wanted)) return false;
  // Kinds count as well, so expecting 1 fails when the last value is the float 1.0.
  if (values.Equal(wanted, lastValue_)) return true;
  return Fail("expected " + values.Describe(wanted) + ", got " + values.Describe(lastValue_));
}

// Compares the counts named in the script with the host's, and requires 0 of those not named:
// refs=2 alone fails while one block is still out.
bool Interpreter::ExpectCounts(const Args& args) {
  HostCounts counts = host_.Counts();
  std::map<std::string, int> actual = {
      {"instances", counts.instances}, {"refs", counts.instanceReferences},
      {"blocks", counts.blocks},       {"host", counts.hostReferences},
      {"faults", counts.faults},       {"interfaces", session_.ObjectCount()}};
  std::map<std::string, int> wanted;
  for (auto& entry : actual) wanted[entry.first] = 0;  // no pairs: everything given back
  // Pairs start at 2, after the command and the word counts. If a name is given twice, the later
  // number stands.
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& pair = args[i].text;
    size_t equals = pair.find('=');
    std::vector<Token> number;
    std::string error;
    // The script's own splitter reads the number, so refs=2 passes while refs= and refs=x are
    // refused. The size is tested before number[0] is read, and the order must stay so.
    if (args[i].kind != Token::Word || equals == std::string::npos ||
        !actual.count(pair.substr(0, equals)) ||
        !SplitScriptLine(pair.substr(equals + 1), &number, &error) || number.size() != 1 ||
        number[0].kind != Token::Integer)
      return Fail("not a count: " + pair + " (instances, refs, blocks, host, interfaces, faults)");
    wanted[pair.substr(0, equals)] = number[0].integer;
  }
  // Both maps hold the same keys, since unknown names were refused above, so this compares the
  // numbers alone.
  if (wanted == actual) return true;
  return Fail("counts differ: " + CountsText());
}

std::string Interpreter::CountsText() const {
  HostCounts counts = host_.Counts();
  std::ostringstream text;
  text << "instances=" << counts.instances << " refs=" << counts.instanceReferences
       << " blocks=" << counts.blocks << " host=" << counts.hostReferences
       << " interfaces=" << session_.ObjectCount() << " faults=" << counts.faults;
  return text.str();
}

}  // namespace kxhost
