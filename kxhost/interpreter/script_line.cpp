/*
 * Turns one script line into typed tokens, working from left to right. SplitScriptLine picks the
 * kind by the first character: a quote hands over to ReadText, a # gives a comment or a symbol,
 * and the rest goes to ReadNumber, which retypes the word or leaves it alone. The first failure
 * ends the line with its reason in the error string, and the tokens read before it stay in the
 * vector.
 */
#include "script_line.h"

#include <cerrno>
#include <cstdlib>

namespace kxhost {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// On success *at moves past the closing quote; on failure it stays put, though text may already
// hold part of the result.
bool ReadText(const std::string& line, size_t* at, std::string* text, std::string* error) {
  size_t i = *at + 1;  // after the opening quote
  while (i < line.size() && line[i] != '"') {
    char c = line[i++];
    if (c != '\\') {
      *text += c;
      continue;
    }
    // A backslash that ends the line leaves i at the end, so the check after the loop reports the
    // missing quote.
    if (i >= line.size()) break;
    char e = line[i++];
    switch (e) {
      case 'n': *text += '\n'; break;
      case 'r': *text += '\r'; break;
      case 't': *text += '\t'; break;
      case '"': case '\\': *text += e; break;
      case 'x': {
        int high = i < line.size() ? HexDigit(line[i]) : -1;
        int low = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        if (high < 0 || low < 0) {
          *error = "\\x needs two hex digits";
          return false;
        }
        *text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        *error = std::string("unknown escape \\") + e;
        return false;
    }
  }
  if (i >= line.size()) {
    *error = "text without its closing quote";
    return false;
  }
  *at = i + 1;
  if (*at < line.size() && !IsBlank(line[*at])) {
    *error = "a text must be followed by a blank";
    return false;
  }
  return true;
}

// A word that looks like a number becomes one; false only for a number out of range.
bool ReadNumber(Token* token, std::string* error) {
  const std::string& w = token->text;
  size_t digits = (w[0] == '-' || w[0] == '+') ? 1 : 0;
  if (digits >= w.size() || !(w[digits] >= '0' && w[digits] <= '9')) {
    if (!(digits < w.size() && w[digits] == '.' && digits + 1 < w.size() &&
          w[digits + 1] >= '0' && w[digits + 1] <= '9'))
      return true;  // a plain word
  }
  const char* begin = w.c_str();
  char* end = nullptr;
  errno = 0;
  if (w.compare(digits, 2, "0x") == 0 || w.compare(digits, 2, "0X") == 0) {
    unsigned long long value = std::strtoull(begin + digits + 2, &end, 16);
    if (*end != '\0' || end == begin + digits + 2) return true;
    // A sign is refused here too, so -0x10 fails the line, while 0xFFFFFFFF passes and becomes -1
    // in the casts below.
    if (errno == ERANGE || value > 0xFFFFFFFFull || digits != 0) {
      *error = "hex number out of range: " + w;
      return false;
    }
    token->kind = Token::Integer;
    token->integer = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
  }
  long long integer = std::strtoll(begin, &end, 10);
  if (*end == '\0') {
    if (errno == ERANGE || integer < INT32_MIN || integer > INT32_MAX) {
      *error = "integer out of range: " + w;
      return false;
    }
    token->kind = Token::Integer;
    token->integer = static_cast<int32_t>(integer);
    return true;
  }
  // The integer attempt may have left ERANGE behind: 99999999999999999999.5 overflows strtoll yet
  // is a good double.
  errno = 0;
  double number = std::strtod(begin, &end);
  if (*end != '\0') return true;  // "12ab" stays a word
  if (errno == ERANGE) {
    *error = "number out of range: " + w;
    return false;
  }
  token->kind = Token::Float;
  token->number = number;
  return true;
}

}  // namespace

bool SplitScriptLine(const std::string& line, std::vector<Token>* tokens, std::string* error) {
  tokens->clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) return true;
    Token token;
    if (line[i] == '"') {
      token.kind = Token::Text;
      if (!ReadText(line, &i, &token.text, error)) return false;
      tokens->push_back(token);
      continue;
    }
    size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    token.text = line.substr(i, end - i);
    if (token.text[0] == '#') {
      // In "print a # b" the tokens print and a are kept; in "print #b" the # is glued to a name
      // and makes a symbol.
      if (tokens->empty() || token.text.size() == 1) return true;  // a comment
      token.kind = Token::Symbol;
      token.text.erase(0, 1);
    } else if (!ReadNumber(&token, error)) {
      return false;
    }
    tokens->push_back(token);
    i = end;
  }
}

}  // namespace kxhost
