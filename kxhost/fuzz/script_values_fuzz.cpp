// Any bytes as kxhost script lines, and any 8 bytes as a value an Xtra hands back: the
// line splitter and the value store must neither crash nor read outside their data, and
// every value a script can write reads back as itself from its own description.
//
// Input: lines separated by line feeds. Each line is split into tokens; every token
// becomes a value; the line's first 8-byte groups are also taken as raw values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "script_line.h"
#include "value_store.h"

namespace {

using kxhost::Token;
using kxhost::ValueKind;

// Bounds on the work of one input, so that long inputs cost no more than short ones.
constexpr size_t kRawPerLine = 2;
constexpr size_t kConverted = 64;

void Check(bool condition) {
  if (!condition) std::abort();
}

HostValue ValueOf(kxhost::ValueStore& store, const Token& token) {
  switch (token.kind) {
    case Token::Integer: return store.Integer(token.integer);
    case Token::Float: return store.Float(token.number);
    case Token::Text: return store.Text(token.text);
    case Token::Symbol: return store.Symbol(token.text);
    case Token::Word: break;
  }
  return store.Symbol(token.text);
}

// The description of a script's value is a line of one token that gives the same value.
void CheckDescriptionReadsBack(kxhost::ValueStore& store, const HostValue& value) {
  const ValueKind kind = store.KindOf(value);
  if (kind != ValueKind::Integer && kind != ValueKind::Float && kind != ValueKind::Text) return;
  std::vector<Token> tokens;
  std::string error;
  Check(kxhost::SplitScriptLine(store.Describe(value), &tokens, &error));
  Check(tokens.size() == 1);
  Check(store.Equal(ValueOf(store, tokens[0]), value));
}

// Every conversion of a value, valid or not, agrees with its kind.
void Convert(kxhost::ValueStore& store, const HostValue& value, int32_t limit) {
  const ValueKind kind = store.KindOf(value);
  int32_t integer = 0;
  double number = 0;
  std::string text;
  Check(store.ToInteger(value, &integer) == (kind == ValueKind::Integer));
  Check(store.ToFloat(value, &number) == (kind == ValueKind::Integer || kind == ValueKind::Float));
  Check(store.ToText(value, &text) == (kind == ValueKind::Text));
  Check(store.Equal(value, value) == (kind != ValueKind::Invalid && !std::isnan(number)));
  const std::string described = store.Describe(value);
  Check(!described.empty());
  if (kind == ValueKind::Symbol) {
    std::string name;
    Check(store.SymbolName(value.word[1], &name) && store.SymbolOf(name) == value.word[1]);
    Check(store.SymbolOf(kxhost::Lowered(name)) == value.word[1]);
  }
  // A text copied into a buffer of `limit` bytes: cut, terminated, never past the end.
  if (limit > 300) limit %= 301;
  std::vector<char> buffer(limit > 0 ? static_cast<size_t>(limit) : 0, '\x7F');
  const bool copied = kxhost::CopyBounded(text, buffer.empty() ? nullptr : buffer.data(), limit);
  Check(copied == (limit > 0));
  if (copied) {
    const size_t n = std::strlen(buffer.data());
    Check(n < static_cast<size_t>(limit) && text.compare(0, n, buffer.data(), n) == 0);
    Check(n == text.size() || n == static_cast<size_t>(limit) - 1 || text[n] == '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  kxhost::ValueStore store;
  std::vector<HostValue> values;
  int32_t limit = 16;
  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(start, end - start);
    start = end + 1;

    std::vector<Token> tokens;
    std::string error;
    if (kxhost::SplitScriptLine(line, &tokens, &error)) {
      for (const Token& token : tokens) {
        if (token.kind == Token::Integer) limit = token.integer;
        const HostValue value = ValueOf(store, token);
        CheckDescriptionReadsBack(store, value);
        values.push_back(value);
      }
    } else {
      Check(!error.empty());
    }
    for (size_t at = 0; at + 8 <= line.size() && at < kRawPerLine * 8; at += 8) {
      HostValue raw;
      std::memcpy(&raw, line.data() + at, 8);
      values.push_back(raw);
    }
  }
  if (values.size() > kConverted) values.resize(kConverted);
  for (size_t i = 0; i < values.size(); ++i) {
    Convert(store, values[i], limit);
    if (i > 0) (void)store.Equal(values[i - 1], values[i]);
  }
  return 0;
}
