// A second reading of autorun.inf for the fuzz targets to hold the real code against:
// written from the file's rules alone, the slow and obvious way (every line start in
// turn, every line counted from the top), sharing nothing with the launcher's lookup or
// the disc checker's line splitter.
#ifndef KX_TOOLS_FUZZ_INF_MODEL_H
#define KX_TOOLS_FUZZ_INF_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace inf_model {

// The C locale's white space.
inline bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letter case is ignored for A-Z only: bytes above 127 stay as they are.
inline char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

inline bool CrLfAt(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n';
}

// The text keys are looked up in: the file's bytes before its first NUL.
inline std::string_view Text(std::string_view file) {
  std::size_t n = 0;
  while (n < file.size() && file[n] != '\0') ++n;
  return file.substr(0, n);
}

// Where a key is read from: the first place, right after a CR LF, where the key's letters
// stand, then only white space (line breaks too), then "=". The value is everything after
// that "=" up to the next CR LF or the end of the text.
struct Reading {
  bool found = false;
  std::size_t equals = 0;
  std::size_t valueBegin = 0, valueEnd = 0;
};

inline Reading Find(std::string_view text, std::string_view key) {
  Reading r;
  if (key.empty()) return r;
  for (std::size_t at = 2; at + key.size() <= text.size(); ++at) {
    if (!CrLfAt(text, at - 2)) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < key.size(); ++k) same = Fold(text[at + k]) == Fold(key[k]);
    if (!same) continue;
    std::size_t q = at + key.size();
    while (q < text.size() && Blank(text[q])) ++q;
    if (q == text.size() || text[q] != '=') continue;
    r.found = true;
    r.equals = q;
    r.valueBegin = q + 1;
    r.valueEnd = q + 1;
    while (r.valueEnd < text.size() && !CrLfAt(text, r.valueEnd)) ++r.valueEnd;
    return r;
  }
  return r;
}

inline std::string Trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && Blank(s[b])) ++b;
  while (e > b && Blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// The value a key gives: its trimmed value, or the default when it is absent or empty.
inline std::string Value(std::string_view text, std::string_view key, std::string_view fallback) {
  const Reading r = Find(text, key);
  if (r.found) {
    std::string v = Trimmed(text.substr(r.valueBegin, r.valueEnd - r.valueBegin));
    if (!v.empty()) return v;
  }
  return std::string(fallback);
}

// A number of pixels: white space, a sign, decimal digits, anything after them ignored;
// 0 without digits, and the 32-bit limits beyond them.
inline std::int32_t Number(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && Blank(s[i])) ++i;
  bool minus = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) minus = s[i++] == '-';
  while (i < s.size() && s[i] == '0') ++i;  // leading zeros change nothing
  std::string digits;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') digits += s[i++];
  if (digits.size() > 10) return minus ? INT32_MIN : INT32_MAX;
  const long long n = digits.empty() ? 0 : std::stoll(digits);
  if (minus) return -n < INT32_MIN ? INT32_MIN : std::int32_t(-n);
  return n > INT32_MAX ? INT32_MAX : std::int32_t(n);
}

// Lines as people count them: CR LF, a line feed alone and a carriage return alone each
// end one. The line of an offset is one more than the line ends before it.
inline bool EndsLineAt(std::string_view text, std::size_t i) {
  if (text[i] == '\n') return true;
  return text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n');
}

inline int LineOf(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += EndsLineAt(text, i);
  return line;
}

inline int LineCount(std::string_view text) { return LineOf(text, text.size()); }

// Line n (1-based) without its line end, and the line end that closes it: 0 for none (the
// last line), else 1 for CR LF, 2 for a line feed alone, 3 for a carriage return alone.
struct LineText {
  std::string_view content;
  int end = 0;
};

inline LineText Line(std::string_view text, int n) {
  int line = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!EndsLineAt(text, i)) continue;
    const bool crlf = text[i] == '\n' && i > 0 && text[i - 1] == '\r';
    const std::size_t contentEnd = crlf ? i - 1 : i;
    if (line == n) return {text.substr(start, contentEnd - start), crlf ? 1 : text[i] == '\n' ? 2 : 3};
    ++line;
    start = i + 1;
  }
  if (line == n) return {text.substr(start), 0};
  return {};
}

}  // namespace inf_model

#endif
