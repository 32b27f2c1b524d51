/*
 * Checks SplitScriptLine with two tables, one of lines it must accept and one of lines it must
 * refuse. Accepted tokens are flattened by Show into a single string, so a row states kinds,
 * values and order at once. Refused lines are matched on a fragment of the error text.
 */
#include "script_line.h"

#include <gtest/gtest.h>

namespace kxhost {
namespace {

// Each token as kind:text, integers and floats by value: compact to compare in a table.
std::string Show(const std::vector<Token>& tokens) {
  std::string shown;
  for (const Token& t : tokens) {
    if (!shown.empty()) shown += ' ';
    switch (t.kind) {
      case Token::Word: shown += "w:" + t.text; break;
      case Token::Integer: shown += "i:" + std::to_string(t.integer); break;
      // std::to_string writes six decimals, so 1.5 shows as 1.500000 and the table must spell
      // floats that way.
      case Token::Float: shown += "f:" + std::to_string(t.number); break;
      case Token::Text: shown += "t:" + t.text; break;
      case Token::Symbol: shown += "s:" + t.text; break;
    }
  }
  return shown;
}

// Hex takes all 32 bits and wraps to signed: 0x80040005 is 2147745797, less 4294967296 gives
// -2147221499. A # opens a comment at the start of a line or before a blank, makes a symbol in
// #FileName, and stays part of the word in a#b.
TEST(ScriptLine, SplitsWordsNumbersTextsAndSymbols) {
  struct Case {
    const char* line;
    const char* tokens;
  } cases[] = {
      {"", ""},
      {"   \t ", ""},
      {"# a whole comment line", ""},
      {"#notasymbol at the start is a comment", ""},
      {"call app SetApplicationName \"My Title\"", "w:call w:app w:SetApplicationName t:My Title"},
      {"expect -1", "w:expect i:-1"},
      {"expect 0x80040005", "w:expect i:-2147221499"},
      {"expect 0xFFFFFFFF", "w:expect i:-1"},
      {"print 2147483647 -2147483648", "w:print i:2147483647 i:-2147483648"},
      {"print 1.5 -.25 1e3", "w:print f:1.500000 f:-0.250000 f:1000.000000"},
      {"set s #FileName", "w:set w:s s:FileName"},
      {"wait 10 # stays short", "w:wait i:10"},
      {"print a#b 12ab - +", "w:print w:a#b w:12ab w:- w:+"},
      {"print \"\"", "w:print t:"},
      {"print \"a\\\"b\\\\c\\n\\x41\\xe9\"", "w:print t:a\"b\\c\nA\xe9"},
      {"print \"# not a comment\"", "w:print t:# not a comment"},
      {"load C:\\disc\\Xtras\\KXCOMM.x32\r", "w:load w:C:\\disc\\Xtras\\KXCOMM.x32"},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    std::string error;
    // Fatal, since the tokens of a refused line are not worth comparing; it ends the test, so
    // later rows do not run.
    ASSERT_TRUE(SplitScriptLine(c.line, &tokens, &error)) << c.line << ": " << error;
    EXPECT_EQ(Show(tokens), c.tokens) << c.line;
  }
}

// The number rows sit one step past the limits: 2147483648 is one above the largest 32-bit integer
// and 0x100000000 needs a 33rd bit. A sign before hex is refused too.
TEST(ScriptLine, RejectsWhatItCannotRead) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"print \"no end", "closing quote"},
      {"print \"ends with a backslash\\", "closing quote"},
      {"print \"a\"b", "followed by a blank"},
      {"print \"\\q\"", "unknown escape"},
      {"print \"\\x4\"", "two hex digits"},
      {"expect 2147483648", "out of range"},
      {"expect -2147483649", "out of range"},
      {"expect 0x100000000", "out of range"},
      {"expect -0x5", "out of range"},
      {"print 1e999", "out of range"},
  };
  for (const Case& c : cases) {
    std::vector<Token> tokens;
    std::string error;
    EXPECT_FALSE(SplitScriptLine(c.line, &tokens, &error)) << c.line;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
  }
}

}  // namespace
}  // namespace kxhost
