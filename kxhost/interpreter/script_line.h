#pragma once
// One line of a kxhost script split into tokens: words, numbers, "texts" and #symbols.
// A '#' that starts the line, or stands alone, begins a comment.
#include <cstdint>
#include <string>
#include <vector>

namespace kxhost {

struct Token {
  enum Kind { Word, Integer, Float, Text, Symbol } kind = Word;
  std::string text;     // the word, the text (escapes resolved) or the symbol's name
  int32_t integer = 0;  // decimal in the int32 range, or 0x with up to 8 hex digits
  double number = 0;
};

// False, with the reason in *error, for an unfinished text, a bad escape or a number
// out of range. An empty or comment line gives no tokens.
bool SplitScriptLine(const std::string& line, std::vector<Token>* tokens, std::string* error);

}  // namespace kxhost
